// The layout of EpisodeForge's dialog, in dialog units of its 8-point font: the missions on the
// left, the mission's form in the middle, landmarks and enemies on the right, the chart below.
#include "tools/episode-editor/editor_resources.h"

#include "tools/episode-editor/placement_chart.h"

namespace editor {

namespace {

using platform::dialog::ControlKind;
using platform::dialog::DefaultButton;
using platform::dialog::MultiLine;
using platform::dialog::NoId;
using platform::dialog::StyleNone;

// Builds the editor's single dialog as a table of controls and hands it out as a resource set made
// on first use. Resources registers the chart's control classes, then stores the template under
// DialogId, the id the editor passes when it creates the dialog. The ids in the table are the link
// to the editor's logic, which reads, fills and reacts to controls through them, while labels
// carry NoId.
platform::dialog::DialogTemplate EditorDialog() {
  using K = ControlKind;
  platform::dialog::DialogTemplate d;
  d.caption = "Korvathel Episode Editor";
  d.fontName = "MS Shell Dlg";
  // Dialog units scale with the font, so another face or size here stretches or shrinks the whole
  // layout.
  d.pointSize = 8;
  // The width leaves a margin of 7 on the right: the group boxes start at 307 and are 141 wide,
  // which ends at 448 of 455.
  d.width = 455;
  d.height = 206;
  // Each row gives id, kind, text, left, top, width, height, style and, for custom controls, a
  // class name. Positions are absolute, so moving a row means checking its neighbours: the Enemies
  // box runs from 62 to 155, the chart from 159 to 191 and the scale from 193 to 202, inside a
  // height of 206. Chart and scale share left 7 and width 441 so that the marks stay under the
  // figures. The Chart row must keep PlacementChart's class, since the editor casts that control
  // to PlacementChart before drawing.
  d.controls = {
      // Frames first: they are drawn behind what they surround.
      {NoId, K::GroupBox, "Land Marks", 307, 2, 141, 58, StyleNone, {}},
      {EnemiesGroup, K::GroupBox, "Enemies (0)", 307, 62, 141, 93, StyleNone, {}},

      // Missions.
      {NoId, K::Static, "Choose Mission:", 7, 5, 95, 8, StyleNone, {}},
      {MissionList, K::ListBox, "", 7, 15, 95, 119, StyleNone, {}},
      {MoveUpButton, K::Button, "^", 105, 15, 15, 14, StyleNone, {}},
      {MoveDownButton, K::Button, "v", 105, 31, 15, 14, StyleNone, {}},
      {SaveButton, K::Button, "Save", 7, 139, 36, 14, DefaultButton, {}},
      {NewButton, K::Button, "New", 46, 139, 36, 14, StyleNone, {}},
      {DeleteButton, K::Button, "Delete", 85, 139, 35, 14, StyleNone, {}},

      // The mission's form.
      {NoId, K::Static, "Mission Name:", 127, 7, 56, 8, StyleNone, {}},
      {MissionName, K::Edit, "", 185, 5, 115, 12, StyleNone, {}},
      {NoId, K::Static, "Mission Details:", 127, 21, 56, 8, StyleNone, {}},
      {MissionDetails, K::Edit, "", 185, 19, 115, 38, MultiLine, {}},
      {NoId, K::Static, "Floor Texture:", 127, 63, 56, 8, StyleNone, {}},
      {FloorTexture, K::Edit, "", 185, 61, 115, 12, StyleNone, {}},
      {NoId, K::Static, "Fog Color:", 127, 77, 56, 8, StyleNone, {}},
      {FogColor, K::ComboBox, "", 185, 75, 56, 90, StyleNone, {}},
      {NoId, K::Static, "Density:", 245, 77, 28, 8, StyleNone, {}},
      {FogDensity, K::Edit, "", 273, 75, 27, 12, StyleNone, {}},
      {NoId, K::Static, "Altitude:", 127, 91, 56, 8, StyleNone, {}},
      {Altitude, K::Edit, "", 185, 89, 56, 12, StyleNone, {}},
      {NoId, K::Static, "Sky Texture:", 127, 105, 56, 8, StyleNone, {}},
      {SkyTexture, K::Edit, "", 185, 103, 115, 12, StyleNone, {}},
      {NoId, K::Static, "Chopper Skin:", 127, 119, 56, 8, StyleNone, {}},
      {ChopperSkin, K::Edit, "", 185, 117, 115, 12, StyleNone, {}},
      {NoId, K::Static, "BG Music:", 127, 133, 56, 8, StyleNone, {}},
      {Music, K::Edit, "", 185, 131, 115, 12, StyleNone, {}},

      // Landmarks.
      {NoId, K::Static, "Model:", 313, 15, 34, 8, StyleNone, {}},
      {LandmarkModel, K::Edit, "", 350, 13, 92, 12, StyleNone, {}},
      {NoId, K::Static, "Density:", 313, 29, 34, 8, StyleNone, {}},
      {LandmarkCount, K::Edit, "", 350, 27, 25, 12, StyleNone, {}},
      {NoId, K::Static, "Y Rotation:", 379, 29, 37, 8, StyleNone, {}},
      {LandmarkRotation, K::Edit, "", 417, 27, 25, 12, StyleNone, {}},
      {NoId, K::Static, "Min Size:", 313, 43, 34, 8, StyleNone, {}},
      {LandmarkMinScale, K::Edit, "", 350, 41, 25, 12, StyleNone, {}},
      {NoId, K::Static, "Max:", 379, 43, 37, 8, StyleNone, {}},
      {LandmarkMaxScale, K::Edit, "", 417, 41, 25, 12, StyleNone, {}},

      // Enemies.
      {EnemyKindCombo, K::ComboBox, "", 313, 73, 129, 80, StyleNone, {}},
      {NoId, K::Static, "X:", 313, 90, 8, 8, StyleNone, {}},
      {PointX, K::Edit, "", 322, 88, 31, 12, StyleNone, {}},
      {NoId, K::Static, "Y:", 357, 90, 8, 8, StyleNone, {}},
      {PointY, K::Edit, "", 366, 88, 31, 12, StyleNone, {}},
      {NoId, K::Static, "Z:", 401, 90, 8, 8, StyleNone, {}},
      {PointZ, K::Edit, "", 410, 88, 32, 12, StyleNone, {}},
      {NoId, K::Static, "Formation:", 313, 105, 36, 8, StyleNone, {}},
      {FormationCombo, K::ComboBox, "", 350, 103, 72, 100, StyleNone, {}},
      {AddButton, K::Button, "+", 425, 103, 17, 12, StyleNone, {}},
      {PlacementList, K::ListBox, "", 313, 118, 129, 33, StyleNone, {}},

      // Where the enemies stand along the flight path.
      {Chart, K::Custom, "", 7, 159, 441, 32, StyleNone, PlacementChart::ClassName},
      {NoId, K::Custom,
       "0 . . . . . . . . . . . . . . -10,000 . . . . . . . . . . -20,000 . . . . . . . . . . -30,000 . . . "
       ". "
       ". . . . . . -40,000 . . . ",
       7, 193, 441, 9, StyleNone, ChartScale::ClassName},
  };
  return d;
}

}  // namespace

const platform::dialog::Resources& Resources() {
  // A function-local static: the lambda runs once, on the first call, even if several threads
  // arrive together.
  static const platform::dialog::Resources resources = [] {
    // Registered before the template is handed out, because its rows name these classes and the
    // dialog can only make controls of classes it knows.
    RegisterPlacementChartClasses();
    platform::dialog::Resources r;
    r.AddDialog(DialogId, EditorDialog());
    return r;
  }();
  // The reference stays valid until the program's statics are destroyed, so the editor can pass
  // its address to the dialog.
  return resources;
}

}  // namespace editor

// The editor's placement chart: a strip that shows where along the flight path the enemies of the
// mission stand (one pixel per 90 units of z, higher enemies above the middle line), and the distance
// scale printed under it.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "game/episode/episode.h"

struct ChartFigure {
  enum class Shape { Rectangle, Ellipse };
  Shape shape = Shape::Rectangle;
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom are just outside the figure
  std::uint32_t pen = 0;                         // RGB outline, one pixel wide
  std::uint32_t brush = 0xFFFFFF;                // RGB fill
};

// The figures of a chart `width` x `height` pixels for these placements, in drawing order: the
// frame, the start mark, then one mark per placement.
std::vector<ChartFigure> PlacementChartFigures(const std::vector<EnemyPlacement>& placements, int width,
                                               int height);

class PlacementChart : public QWidget {
 public:
  static constexpr const char* ClassName = "PlacementChart";
  explicit PlacementChart(QWidget* parent);

  // Paints the whole area white.
  void Blank();
  // Paints the figures over what is there.
  void Draw(const std::vector<ChartFigure>& figures);
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage picture_;
};

// The distance scale under the chart. It keeps its text as given and draws each distance in it
// ("-10,000") centred over the pixel the chart uses for that distance, the dots spread between.
class ChartScale : public QWidget {
 public:
  static constexpr const char* ClassName = "ChartScale";
  explicit ChartScale(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Makes both classes available to dialog templates.
void RegisterPlacementChartClasses();

// The chart's x for a distance along the flight path.
int ChartLeftOf(float z);
// The chart's y for a height, on a chart `height` pixels high.
int ChartTopOf(float y, int height);

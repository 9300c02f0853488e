// Chart figures from placements, and the two widgets that paint them and the distance scale.
#include "tools/episode-editor/placement_chart.h"

#include <QPainter>
#include <QString>
#include <QStringList>
#include <cmath>
#include <limits>

#include "platform/dialog/dialog_window.h"

namespace {

// Turns enemy placements into plain rectangle and ellipse figures and paints them into an image
// that the chart widget keeps. PlacementChartFigures does the arithmetic without any widget, Draw
// adds the result to the kept image, and the paint event just copies that image to the screen. The
// scale widget divides its printed distances by the same UnitsPerPixel as ChartLeftOf, which keeps
// labels and marks lined up.
constexpr int UnitsPerPixel = 90;
constexpr int MarkSize = 4;
constexpr std::uint32_t StartPen = 0x00005A, StartBrush = 0x0000FF;
constexpr std::uint32_t EnemyPen = 0x5A0000, EnemyBrush = 0xFF0000;

// Truncation towards zero that stays defined for any float.
int TruncToInt(double value) {
  // Casting NaN or an out-of-range double to int is undefined in C++, so these cases are settled
  // before the cast.
  if (std::isnan(value)) return 0;
  if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  // The lower clamp stops one above the smallest int, because ChartLeftOf takes std::abs of the
  // result and the smallest int has no positive counterpart.
  if (value <= std::numeric_limits<int>::min() + 1.0) return std::numeric_limits<int>::min() + 1;
  return static_cast<int>(value);
}

QColor ColorOf(std::uint32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

// The sign of z is dropped, so -10,000 and 10,000 both land on pixel 111, the whole part of 10,000
// / 90.
int ChartLeftOf(float z) {
  return std::abs(TruncToInt(z)) / UnitsPerPixel;
}

// The chart's y grows downwards: a higher enemy is drawn higher, a fifth of a pixel per unit.
int ChartTopOf(float y, int height) {
  // On a chart 60 pixels high, y = 100 gives 30 - 20 = 10, and y = 0 gives the middle, 30.
  return height / 2 - TruncToInt(0.2 * static_cast<double>(y));
}

std::vector<ChartFigure> PlacementChartFigures(const std::vector<EnemyPlacement>& placements, int width,
                                               int height) {
  std::vector<ChartFigure> figures;
  figures.reserve(placements.size() + 2);
  // The frame comes first because its white fill covers whatever the picture held in that area;
  // placed later it would hide the marks.
  figures.push_back({ChartFigure::Shape::Rectangle, 0, 0, width, height, 0x000000, 0xFFFFFF});
  figures.push_back(
      {ChartFigure::Shape::Ellipse, 0, height / 2, MarkSize, height / 2 + MarkSize, StartPen, StartBrush});
  for (const EnemyPlacement& placement : placements) {
    const int left = ChartLeftOf(placement.z);
    const int top = ChartTopOf(placement.y, height);
    figures.push_back(
        {ChartFigure::Shape::Ellipse, left, top, left + MarkSize, top + MarkSize, EnemyPen, EnemyBrush});
  }
  return figures;
}

PlacementChart::PlacementChart(QWidget* parent) : QWidget(parent) {
  Blank();
}

void PlacementChart::Blank() {
  // A QImage with a zero side is null and cannot be painted on, hence the minimum of one pixel.
  picture_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  picture_.fill(Qt::white);
  update();
}

void PlacementChart::Draw(const std::vector<ChartFigure>& figures) {
  QPainter painter(&picture_);
  for (const ChartFigure& figure : figures) {
    // Figures are given with exclusive right and bottom edges and a one-pixel pen drawn inside them.
    if (figure.right - figure.left < 1 || figure.bottom - figure.top < 1) continue;
    // Qt's one-pixel pen makes a drawn shape one pixel larger than its QRect, so a mark 4 wide is
    // passed as 3 to cover 4 pixels.
    const QRect rect(figure.left, figure.top, figure.right - figure.left - 1, figure.bottom - figure.top - 1);
    painter.setPen(QPen(ColorOf(figure.pen), 1));
    painter.setBrush(ColorOf(figure.brush));
    if (figure.shape == ChartFigure::Shape::Rectangle) {
      painter.drawRect(rect);
    } else {
      painter.drawEllipse(rect);
    }
  }
  update();
}

void PlacementChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

void PlacementChart::resizeEvent(QResizeEvent*) {
  if (picture_.size() == size()) return;
  QImage grown(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  grown.fill(Qt::white);
  // The old picture stays at the top left, unscaled, until the next Draw. The temporary painter
  // ends with this statement, before the image is assigned below.
  QPainter(&grown).drawImage(0, 0, picture_);
  picture_ = grown;
}

ChartScale::ChartScale(QWidget* parent) : QWidget(parent) {}

void ChartScale::paintEvent(QPaintEvent*) {
  const QString text = property(platform::dialog::CustomTextProperty).toString();
  const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics(font());
  const int baseline = metrics.ascent();

  // Distances are placed where the chart draws them; the dots between two of them are spread evenly
  // over the gap, and those after the last one keep the spacing of the gap before.
  auto distanceOf = [](const QString& token, double& x) {
    // "-10,000" becomes "10000" and so x = 111.1, matching ChartLeftOf; a token that is still no
    // number, such as ".", counts as a dot.
    QString digits = token;
    digits.remove(QLatin1Char(',')).remove(QLatin1Char('-'));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (ok) x = value / UnitsPerPixel;
    return ok;
  };
  auto drawDots = [&](int first, int count, double from, double spacing) {
    for (int k = 0; k < count; ++k) {
      const QString& dot = tokens[first + k];
      painter.drawText(QPointF(from + spacing * (k + 0.5) - metrics.horizontalAdvance(dot) / 2.0, baseline),
                       dot);
    }
  };
  // Starting at -1 makes the dot count below come out right when dots precede the first distance.
  int previousIndex = -1;
  double previousRight = 0.0;
  double spacing = metrics.horizontalAdvance(QStringLiteral(". "));
  for (int i = 0; i < tokens.size(); ++i) {
    double x = 0;
    if (!distanceOf(tokens[i], x)) continue;
    const int width = metrics.horizontalAdvance(tokens[i]);
    // A distance that opens the text starts at the left edge, since centring it there could cut
    // off its first half.
    const double left = i == 0 ? 0.0 : x - width / 2.0;
    const int dots = i - previousIndex - 1;
    if (dots > 0) {
      // Ten dots in a gap of 100 pixels get 10 each; the minimum of 1 keeps them moving right when
      // two labels touch or overlap.
      spacing = std::max(1.0, (left - previousRight) / dots);
      drawDots(previousIndex + 1, dots, previousRight, spacing);
    }
    painter.drawText(QPointF(left, baseline), tokens[i]);
    previousIndex = i;
    previousRight = left + width;
  }
  drawDots(previousIndex + 1, static_cast<int>(tokens.size()) - previousIndex - 1, previousRight, spacing);
}

void RegisterPlacementChartClasses() {
  platform::dialog::RegisterControlClass(PlacementChart::ClassName,
                                         [](QWidget* parent) { return new PlacementChart(parent); });
  platform::dialog::RegisterControlClass(ChartScale::ClassName,
                                         [](QWidget* parent) { return new ChartScale(parent); });
}

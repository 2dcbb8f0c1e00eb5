#include "ImageViewWidget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/ImageView.h"

namespace {

static_assert(std::endian::native == std::endian::little,
              "colour values are laid out for a little-endian machine");

// The fourth byte in memory of a colour value on a little-endian machine.
constexpr std::uint32_t kOpaqueByte = 0xFF000000u;

int PixelOf(qreal coordinate) { return static_cast<int>(std::floor(coordinate)); }

}  // namespace

ImageViewWidget::ImageViewWidget(QWidget* parent) : QWidget(parent) {
  // Moves without a button held are reported too (the readout follows the
  // mouse).
  setMouseTracking(true);
}

void ImageViewWidget::SetView(fillfront::ImageView* view) {
  view_ = view;
  shownGeneration_ = view_ ? view_->Generation() : 0;
  update();
}

bool ImageViewWidget::Refresh() {
  if (!view_) return false;
  if (view_->Generation() != shownGeneration_) {
    shownGeneration_ = view_->Generation();
    view_->TakeChangedRect();
    const QSize pictureSize(view_->Width(), view_->Height());
    const bool resized = pictureSize != size();
    if (resized) resize(pictureSize);
    update();
    return resized;
  }
  const fillfront::Rect changed = view_->TakeChangedRect();
  if (!changed.Empty())
    update(QRect(changed.left, changed.top, changed.right - changed.left,
                 changed.bottom - changed.top));
  return false;
}

void ImageViewWidget::RepaintNow(const fillfront::Rect& rect) {
  if (rect.Empty()) return;
  repaint(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

void ImageViewWidget::SetMarks(const std::vector<std::uint8_t>* marks, int width) {
  if (marks == marks_ && width == marksWidth_) return;
  marks_ = marks;
  marksWidth_ = width;
  update();
}

void ImageViewWidget::paintEvent(QPaintEvent* event) {
  if (!view_ || !view_->HasPicture()) return;
  const fillfront::Bitmap& pixels = view_->GetPicture()->pixels;
  const QRect area = event->rect() & QRect(0, 0, pixels.Width(), pixels.Height());
  if (area.isEmpty()) return;
  // A colour value is the bytes R, G, B, 0 in memory, which is RGBX8888
  // except for the fourth byte: Qt takes that byte as it is, so a value
  // drawn straight from the bitmap would be fully transparent.  The exposed
  // part is copied with the fourth byte set.
  QImage part(area.size(), QImage::Format_RGBX8888);
  for (int y = 0; y < area.height(); ++y) {
    const fillfront::TColor* from = pixels.Row(area.top() + y) + area.left();
    auto* to = reinterpret_cast<std::uint32_t*>(part.scanLine(y));
    for (int x = 0; x < area.width(); ++x) to[x] = from[x] | kOpaqueByte;
    const int y0 = area.top() + y;
    if (marks_ != nullptr && area.right() < marksWidth_ &&
        static_cast<std::size_t>(y0 + 1) * static_cast<std::size_t>(marksWidth_) <= marks_->size()) {
      const std::uint8_t* mark = marks_->data() + static_cast<std::size_t>(y0) * marksWidth_ + area.left();
      for (int x = 0; x < area.width(); ++x)
        if (mark[x]) to[x] = fillfront::kRed | kOpaqueByte;
    }
  }
  QPainter painter(this);
  painter.drawImage(area.topLeft(), part);
}

void ImageViewWidget::mousePressEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  emit MouseDown(event->button(), PixelOf(p.x()), PixelOf(p.y()));
  event->accept();
}

void ImageViewWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  emit MouseMove(event->buttons().testFlag(Qt::LeftButton), PixelOf(p.x()), PixelOf(p.y()));
  event->accept();
}

/*
 * Shows a picture in a scrolling, zoomable view with a progress bar and a stop button. The pixels
 * are copied from a Bitmap into image_, which the canvas paints at zoom_, so later changes to the
 * Bitmap appear once SetPicture or UpdatePixels copies them. Every change of scale goes through
 * SetZoom, which keeps zoom_, centre_, the canvas size and the scroll bars in step. fitting_
 * decides what a resize does: fit the picture again, or keep scale and centre. Stopping is merely
 * signalled through StopRequested; the window itself halts nothing.
 */
#include "FilledWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// The fourth byte in memory of a colour value on a little-endian machine.
constexpr std::uint32_t kOpaqueByte = 0xFF000000u;

// Scales below this show the picture shrunk to fit at the least.
constexpr double kMinZoom = 1.0 / 64;
// Scales above one enlarge, up to this, pixel by pixel.
constexpr double kMaxZoom = 16.0;

// Both pictures must hold 32-bit pixels and contain r, as nothing is clipped here. Format_RGBX8888
// wants its fourth byte at 255, hence the OR: 0x000000FF becomes 0xFF0000FF.
void CopyRows(const fillfront::Bitmap& from, QImage& to, const QRect& r) {
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const fillfront::TColor* in = from.Row(y) + r.left();
    auto* out = reinterpret_cast<std::uint32_t*>(to.scanLine(y)) + r.left();
    for (int x = 0; x < r.width(); ++x) out[x] = in[x] | kOpaqueByte;
  }
}

}  // namespace

// The picture at the window's scale: paints the part exposed, scaled
// smoothly when shrunk and pixel by pixel when enlarged.
class FilledWindow::PictureCanvas : public QWidget {
 public:
  explicit PictureCanvas(const FilledWindow& window) : window_(window) {
    // Qt then no longer clears the background, so paintEvent has to cover the whole exposed part
    // itself; its fillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // The widget's rectangle that shows the picture's rectangle r.
  QRect OnScreen(const QRect& r) const {
    const double z = window_.zoom_;
    // Rounds outwards, with + 1 because QRect's right and bottom are inclusive. At scale 0.5,
    // columns 3 to 4 cover 1.5 to 2.5, which becomes 1 to 3. The extra pixel on each side leaves
    // room for smooth scaling, which blends neighbouring pixels.
    const int left = static_cast<int>(std::floor(r.left() * z));
    const int top = static_cast<int>(std::floor(r.top() * z));
    const int right = static_cast<int>(std::ceil((r.right() + 1) * z));
    const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) * z));
    return QRect(left, top, right - left, bottom - top).adjusted(-1, -1, 1, 1);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, palette().color(QPalette::Dark));
    const QImage& image = window_.image_;
    if (image.isNull()) return;
    const double z = window_.zoom_;
    // The picture's pixels under the exposed part, and where they go.
    const QRect source =
        QRect(QPoint(static_cast<int>(std::floor(exposed.left() / z)),
                     static_cast<int>(std::floor(exposed.top() / z))),
              QPoint(static_cast<int>(std::ceil((exposed.right() + 1) / z)),
                     static_cast<int>(std::ceil((exposed.bottom() + 1) / z))))
            .intersected(image.rect());
    if (source.isEmpty()) return;
    // The source was rounded outwards to whole pixels, so the target can overhang: at scale 2,
    // exposed columns 10 to 19 take source columns 5 to 10, which land on 10 to 21. The clip below
    // cuts off the rest.
    const QRectF target(source.left() * z, source.top() * z, source.width() * z,
                        source.height() * z);
    painter.setClipRect(exposed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, z < 1.0);
    painter.drawImage(target, image, source);
  }

 private:
  const FilledWindow& window_;
};

FilledWindow::FilledWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FilledWindow"));
  setWindowTitle(QStringLiteral("填補結果"));
  resize(900, 680);

  fitButton_ = new QToolButton(this);
  fitButton_->setObjectName(QStringLiteral("FitButton"));
  fitButton_->setText(QStringLiteral("符合視窗"));
  actualButton_ = new QToolButton(this);
  actualButton_->setObjectName(QStringLiteral("ActualSizeButton"));
  actualButton_->setText(QStringLiteral("1:1"));
  zoomLabel_ = new QLabel(this);
  zoomLabel_->setObjectName(QStringLiteral("ZoomLabel"));
  zoomLabel_->setMinimumWidth(48);
  progressLabel_ = new QLabel(this);
  progressLabel_->setObjectName(QStringLiteral("ProgressLabel"));
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("FillProgress"));
  progressBar_->setRange(0, 1000);
  progressBar_->setFormat(QStringLiteral("%p%"));
  progressBar_->setMaximumWidth(240);
  stopButton_ = new QPushButton(QStringLiteral("停止 (Esc)"), this);
  stopButton_->setObjectName(QStringLiteral("StopButton"));

  // Created without a parent; setWidget makes the scroll area its owner. With widgetResizable off,
  // SetZoom alone determines its size.
  canvas_ = new PictureCanvas(*this);
  scroller_ = new QScrollArea(this);
  scroller_->setObjectName(QStringLiteral("PictureScroller"));
  scroller_->setWidget(canvas_);
  scroller_->setWidgetResizable(false);
  scroller_->setAlignment(Qt::AlignCenter);
  scroller_->setBackgroundRole(QPalette::Dark);

  auto* bar = new QHBoxLayout;
  bar->addWidget(fitButton_);
  bar->addWidget(actualButton_);
  bar->addWidget(zoomLabel_);
  bar->addStretch(1);
  bar->addWidget(progressLabel_);
  bar->addWidget(progressBar_);
  bar->addWidget(stopButton_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(bar);
  layout->addWidget(scroller_, 1);
  HideProgress();

  // Scrolling by hand moves the middle that a resize keeps.
  for (QScrollBar* scrollBar : {scroller_->horizontalScrollBar(), scroller_->verticalScrollBar()})
    connect(scrollBar, &QScrollBar::valueChanged, this, [this] {
      // SetZoom moves the bars too. Without this test, its intermediate and range-limited
      // positions would overwrite the centre it was asked for.
      if (!adjusting_) centre_ = Centre();
    });
  connect(fitButton_, &QToolButton::clicked, this, &FilledWindow::FitToWindow);
  connect(actualButton_, &QToolButton::clicked, this, &FilledWindow::ShowActualSize);
  connect(stopButton_, &QPushButton::clicked, this, &FilledWindow::StopRequested);
  // The shortcut is active whether or not progress is shown, so StopRequested can arrive when no
  // fill is running.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &FilledWindow::StopRequested);
}

FilledWindow::~FilledWindow() = default;

void FilledWindow::SetPicture(const fillfront::Bitmap& picture) {
  // A picture of the same size keeps the scale and position the user chose; another size goes
  // through SetImage, which fits it to the window.
  if (!image_.isNull() && image_.width() == picture.Width() && image_.height() == picture.Height()) {
    // The same size: the image is reused.
    CopyRows(picture, image_, image_.rect());
    canvas_->update();
    return;
  }
  SetImage(ImageOf(picture));
}

QImage FilledWindow::ImageOf(const fillfront::Bitmap& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGBX8888);
  // An empty picture, or one whose memory cannot be had, gives a null image, which has no rows to
  // write to.
  if (!image.isNull()) CopyRows(picture, image, image.rect());
  return image;
}

void FilledWindow::SetImage(QImage image) {
  // Compared before the move, which replaces the old image.
  const bool sameSize = !image_.isNull() && image_.size() == image.size();
  image_ = std::move(image);
  if (sameSize) {
    canvas_->update();
  } else {
    fitting_ = true;
    SetZoom(FitZoom(), QPointF(image_.width() / 2.0, image_.height() / 2.0));
  }
}

void FilledWindow::UpdatePixels(const fillfront::Bitmap& picture, const fillfront::Rect& r) {
  if (picture.Width() != image_.width() || picture.Height() != image_.height()) return;
  // The Rect's right and bottom are exclusive and QRect's are inclusive: 10 to 14 becomes columns
  // 10 to 13.
  const QRect area = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1))
                         .intersected(image_.rect());
  if (area.isEmpty()) return;
  CopyRows(picture, image_, area);
  canvas_->update(canvas_->OnScreen(area));
}

void FilledWindow::ShowArea(const fillfront::Rect& r) {
  if (image_.isNull() || r.Empty()) return;
  // The rectangle and as much again around it, at most one to one, and
  // never smaller than the whole picture fitted.
  const QSize view = scroller_->viewport()->size();
  // Twice the size makes room for the surroundings. In an 800 x 600 view, a 1000 x 400 area gives
  // 2000 x 800 and ratios 0.4 and 0.75, so the scale is 0.4, unless fitting the whole picture
  // already allows a larger one.
  const double w = 2.0 * (r.right - r.left), h = 2.0 * (r.bottom - r.top);
  const double zoom = std::max(FitZoom(), std::min({1.0, view.width() / w, view.height() / h}));
  fitting_ = false;
  SetZoom(zoom, QPointF((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0));
}

void FilledWindow::FitToWindow() {
  fitting_ = true;
  SetZoom(FitZoom(), QPointF(image_.width() / 2.0, image_.height() / 2.0));
}

void FilledWindow::ShowActualSize() {
  fitting_ = false;
  // Centre() is evaluated before SetZoom changes zoom_, so the middle is still worked out at the
  // old scale.
  SetZoom(1.0, Centre());
}

double FilledWindow::FitZoom() const {
  if (image_.isNull()) return 1.0;
  const QSize view = scroller_->viewport()->size();
  // The tighter side decides: 1000 x 500 in a 500 x 400 view gives 0.5 and 0.8, so 0.5. The null
  // check above keeps the divisors from being zero.
  const double zoom = std::min(static_cast<double>(view.width()) / image_.width(),
                               static_cast<double>(view.height()) / image_.height());
  return std::clamp(zoom, kMinZoom, kMaxZoom);
}

QPointF FilledWindow::Centre() const {
  const QSize view = scroller_->viewport()->size();
  // A canvas smaller than the viewport is shown centred in it.
  const double x = canvas_->width() <= view.width()
                       ? canvas_->width() / 2.0
                       : scroller_->horizontalScrollBar()->value() + view.width() / 2.0;
  const double y = canvas_->height() <= view.height()
                       ? canvas_->height() / 2.0
                       : scroller_->verticalScrollBar()->value() + view.height() / 2.0;
  // Dividing by the scale gives picture coordinates: with the bar at 300, a view 800 wide and
  // scale 0.5, the middle is (300 + 400) / 0.5 = 1400. zoom_ must match the canvas's present size
  // for this to hold.
  return QPointF(x / zoom_, y / zoom_);
}

void FilledWindow::SetZoom(double zoom, QPointF centre) {
  // The former value is put back at the end, so a nested call does not lift the guard of the outer
  // one.
  const bool adjusting = std::exchange(adjusting_, true);
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  centre_ = centre;
  // At least one pixel: a picture 20 wide at 1/64 would otherwise round to 0.
  canvas_->resize(std::max(1, static_cast<int>(std::lround(image_.width() * zoom_))),
                  std::max(1, static_cast<int>(std::lround(image_.height() * zoom_))));
  // Read after the canvas was resized, since scroll bars that come or go change the viewport.
  const QSize view = scroller_->viewport()->size();
  // The reverse of Centre(): 1400 * 0.5 - 400 = 300. The bar limits the value to its range, while
  // centre_ keeps the point asked for, so a later resize can still reach it.
  scroller_->horizontalScrollBar()->setValue(
      static_cast<int>(std::lround(centre.x() * zoom_ - view.width() / 2.0)));
  scroller_->verticalScrollBar()->setValue(
      static_cast<int>(std::lround(centre.y() * zoom_ - view.height() / 2.0)));
  zoomLabel_->setText(QString::number(std::lround(zoom_ * 100)) + QChar(u'%'));
  canvas_->update();
  adjusting_ = adjusting;
}

void FilledWindow::ShowProgress(int level, int levels, int permille) {
  progressLabel_->setText(QStringLiteral("填補中：第 %1/%2 層").arg(level).arg(levels));
  // QProgressBar ignores a value outside its range, so without the clamp an overshoot would leave
  // the bar where it was.
  progressBar_->setValue(std::clamp(permille, 0, 1000));
  progressLabel_->show();
  progressBar_->show();
  stopButton_->show();
}

void FilledWindow::HideProgress() {
  progressLabel_->hide();
  progressBar_->hide();
  stopButton_->hide();
}

// isHidden reports the bar's own state; isVisible would also be false whenever the window itself
// is not shown.
bool FilledWindow::ProgressShown() const { return !progressBar_->isHidden(); }

void FilledWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  KeepView();
}

void FilledWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The scroll bars take their ranges only once the window is shown.
  KeepView();
}

void FilledWindow::KeepView() {
  // The picture stays fitted, or the same part of it stays in the middle.
  if (fitting_)
    FitToWindow();
  else
    SetZoom(zoom_, centre_);
}

#include "splash/splash_window.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

static void InitSplashResources() {
    Q_INIT_RESOURCE(assets);
}

namespace vertanum::app {

TfrmMainStart::TfrmMainStart()
    // Output only: clicks and keys go through it to the main window, which stays usable while the
    // panel is shown.
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus) {
    InitSplashResources();
    setObjectName("frmMainStart");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(442, 190);
    setStyleSheet("QWidget#frmMainStart { background: white; border: 1px solid #808080; }");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* logos = new QHBoxLayout;
    for (const char* name : {":/splash/logo_left.png", ":/splash/logo_right.png"}) {
        auto* logo = new QLabel(this);
        logo->setPixmap(QPixmap(name));
        logo->setAlignment(Qt::AlignCenter);
        logos->addWidget(logo);
    }
    layout->addLayout(logos);

    auto* title = new QLabel(QString(kSplashTitle).replace("\r\n", "\n"), this);
    title->setObjectName("lblTitle");
    title->setAlignment(Qt::AlignCenter);
    QFont heavy = title->font();
    heavy.setPointSize(13);
    heavy.setItalic(true);
    heavy.setUnderline(true);
    heavy.setWeight(QFont::Black);
    title->setFont(heavy);
    title->setStyleSheet("color: green;");
    layout->addWidget(title);

    auto* second = new QLabel(kSplashSecondText, this);
    second->setObjectName("lblSecond");
    second->setAlignment(Qt::AlignCenter);
    second->setWordWrap(true);
    QFont small = second->font();
    small.setPointSize(8);
    second->setFont(small);
    layout->addWidget(second);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

// Watches the whole program for the first sign that the user is busy with something else.
class SplashSequence::Watcher : public QObject {
  public:
    explicit Watcher(SplashSequence& splash) : splash_(splash) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~Watcher() override { QCoreApplication::instance()->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (IsUserBusy(object, event)) splash_.Dismiss();
        return false;
    }

  private:
    bool IsUserBusy(QObject* object, QEvent* event) const {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::Wheel:
                return true;
            case QEvent::Show: {
                const auto* widget = qobject_cast<const QWidget*>(object);
                // A dialog or a message box, never a tooltip or the main window it greets.
                return widget && widget->isWindow() && widget != splash_.Window() &&
                       (widget->windowType() == Qt::Dialog || widget->isModal());
            }
            default:
                return false;
        }
    }

    SplashSequence& splash_;
};

SplashSequence::SplashSequence(std::function<void()> stop) : stop_(std::move(stop)) {}

SplashSequence::~SplashSequence() = default;

void SplashSequence::Tick() {
    // A dismissed panel is freed here, outside the event that dismissed it.
    if (dismissed_) {
        window_.reset();
        watcher_.reset();
    }
    if (tag_ == 0 && !dismissed_) {
        window_ = std::make_unique<TfrmMainStart>();
        watcher_ = std::make_unique<Watcher>(*this);
    }
    if (tag_ == 5 && window_) window_->show();
    if (tag_ == 100) {
        window_.reset();
        watcher_.reset();
        if (stop_) stop_();
    }
    ++tag_;
}

void SplashSequence::Dismiss() {
    if (window_) window_->hide();
    dismissed_ = true;
}

}  // namespace vertanum::app

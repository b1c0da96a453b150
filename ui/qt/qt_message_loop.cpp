#include "ui/qt/qt_message_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace vx {

// The Qt object that receives the wake-up events, on the user-interface
// thread.
class TXQtWaker final : public QObject {
 public:
  static inline const QEvent::Type kWake = static_cast<QEvent::Type>(QEvent::registerEventType());

  explicit TXQtWaker(TXQtMessageLoop& loop) : loop_(loop) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { loop_.HandleWaiting(); });
  }

  // Any thread; called under the portable loop's lock.
  void Wake() {
    if (pending_.exchange(true, std::memory_order_acq_rel)) return;
    QCoreApplication::postEvent(this, new QEvent(kWake));
  }

  void ArmTimer(std::chrono::milliseconds delay) {
    const int ms = static_cast<int>(std::clamp<int64_t>(delay.count(), 0, INT32_MAX));
    if (timer_.isActive() && timer_.remainingTime() <= ms) return;
    timer_.start(ms);
  }

  bool event(QEvent* e) override {
    if (e->type() != kWake) return QObject::event(e);
    pending_.store(false, std::memory_order_release);
    loop_.HandleWaiting();
    return true;
  }

 private:
  TXQtMessageLoop& loop_;
  QTimer timer_;
  std::atomic<bool> pending_{false};
};

TXQtMessageLoop::TXQtMessageLoop() : waker_(std::make_unique<TXQtWaker>(*this)) {
  queue_.SetWakeHandler([waker = waker_.get()] { waker->Wake(); });
}

TXQtMessageLoop::~TXQtMessageLoop() {
  queue_.SetWakeHandler({});
}

void TXQtMessageLoop::HandleWaiting() {
  // A quit taken inside a nested wait also stops the turns around it.
  if (!quit_) {
    if (const std::optional<int> code = queue_.RunUntilIdle([this] { return quit_.has_value(); })) {
      quit_ = code;
    }
  }
  if (quit_) {
    // Acted on once no nested wait is running.
    if (nested_ == 0) QCoreApplication::exit(*quit_);
    return;
  }
  if (const auto due = queue_.NextTimerDue()) {
    waker_->ArmTimer(
        std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now()));
  }
}

int TXQtMessageLoop::Run() {
  if (quit_) return *std::exchange(quit_, std::nullopt);
  // Messages posted before the loop started are waiting without a wake-up
  // only if none was posted; handle them on the first turn.
  waker_->Wake();
  const int code = QCoreApplication::exec();
  quit_.reset();
  return code;
}

void TXQtMessageLoop::RunUntilReadable(int fd) {
  QEventLoop wait;
  QSocketNotifier notifier(static_cast<qintptr>(fd), QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &wait, &QEventLoop::quit);
  ++nested_;
  wait.exec();
  --nested_;
  // A quit message taken while waiting ends Run now.
  if (quit_ && nested_ == 0) waker_->Wake();
}

}  // namespace vx

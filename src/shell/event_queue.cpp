// Host-to-page events: queued from any thread, delivered on the main loop in batches
// that leave the page time to draw between them (see EventQueue).
#include <cstdio>

#include "shell/shell_internal.h"

namespace tessik::shell {

namespace {

gboolean drain_events(gpointer data) noexcept;

// Schedules the next drain when events wait and the page has run every batch sent. The
// caller holds the queue's lock. The app lives until the process ends, so the sources
// may point at it.
void schedule_drain(App::Impl& impl) {
  EventQueue& queue = *impl.events;
  if (queue.scheduled || queue.in_flight > 0 || queue.pending.empty()) return;
  queue.scheduled = true;
  const gint64 wait_us = queue.last_drain + kEventGapUs - g_get_monotonic_time();
  if (wait_us <= 0) {
    g_idle_add_full(G_PRIORITY_DEFAULT, drain_events, &impl, nullptr);
  } else {
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>((wait_us + 999) / 1000), drain_events, &impl, nullptr);
  }
}

void batch_delivered(GObject* view, GAsyncResult* result, gpointer data) noexcept {
  GErrorOut error;
  adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  auto* impl = static_cast<App::Impl*>(data);
  std::lock_guard lock(impl->events->mutex);
  if (impl->events->in_flight > 0) --impl->events->in_flight;
  schedule_drain(*impl);
}

// A page that never answers (its process is stuck or gone unnoticed) must not keep
// events back for good: after a while the batches in flight count as answered.
gboolean check_answers(gpointer data) noexcept {
  auto* impl = static_cast<App::Impl*>(data);
  std::lock_guard lock(impl->events->mutex);
  EventQueue& queue = *impl->events;
  if (queue.in_flight > 0 && g_get_monotonic_time() - queue.last_drain >= kEventAnswerUs) queue.in_flight = 0;
  schedule_drain(*impl);
  queue.watched = queue.in_flight > 0;
  return queue.watched ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

gboolean drain_events(gpointer data) noexcept {
  auto* impl = static_cast<App::Impl*>(data);
  std::deque<EventQueue::Event> batch;
  {
    std::lock_guard lock(impl->events->mutex);
    EventQueue& queue = *impl->events;
    queue.scheduled = false;
    std::size_t bytes = 0;
    while (!queue.pending.empty() && bytes < kEventBatchBytes) {
      bytes += queue.pending.front().payload_json.size();
      batch.push_back(std::move(queue.pending.front()));
      queue.pending.pop_front();
    }
    queue.last_drain = g_get_monotonic_time();
    queue.room.sent(bytes);
  }
  std::size_t started = 0;
  try {
    started = deliver_events(*impl, batch, batch_delivered, impl);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessik: an event could not be delivered: %s\n", e.what());
  }
  std::lock_guard lock(impl->events->mutex);
  EventQueue& queue = *impl->events;
  queue.in_flight += started;
  if (queue.in_flight > 0 && !queue.watched) {
    queue.watched = true;
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(kEventAnswerUs / 1000), check_answers, impl, nullptr);
  }
  schedule_drain(*impl);
  return G_SOURCE_REMOVE;
}

}  // namespace

void App::emit(std::string_view event, std::string payload_json) {
  std::lock_guard lock(impl_->events->mutex);
  impl_->events->room.added(payload_json.size());
  impl_->events->pending.push_back({std::string(event), std::move(payload_json)});
  schedule_drain(*impl_);
}

void App::wait_for_room() { impl_->events->room.wait(); }

}  // namespace tessik::shell

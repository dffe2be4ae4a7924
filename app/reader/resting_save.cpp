#include "reader/resting_save.h"

#include "account/data_service.h"

#include <datasync/reader_settings.h>

#include <utility>

namespace lq {
namespace {

using namespace std::chrono_literals;

constexpr auto restBeforeSaving = 500ms;

} // namespace

void RestingSave::changing() {
    if (!std::exchange(deferred_, true))
        datasync_lq_settings_beginChanges();
    rest_.start(restBeforeSaving, [this] { saveNow(); });
}

void RestingSave::saveNow() {
    rest_.stop();
    if (std::exchange(deferred_, false))
        datasync_lq_settings_endChanges();
    LQDataService::instance().saveContext();
}

} // namespace lq

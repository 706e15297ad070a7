// SPDX-License-Identifier: MIT
// A scheduled reminder as JSON: the desktop keeps it in reminder.json for a later
// --post-reminder, and the headless trace records each schedule with it. Either JSON type
// (the trace keeps its keys in this order; the file's are sorted).
#pragma once

#include <nlohmann/json.hpp>

#include "sdk/LocalNotifications.h"

namespace sdk {

template <class JsonT = nlohmann::json>
JsonT notificationJson(const RepeatingNotification& n) {
    JsonT j;
    j["first"] = n.firstTriggerSeconds;
    j["interval"] = n.intervalSeconds;
    j["title"] = n.title;
    j["text"] = n.text;
    j["id"] = n.id;
    j["data"] = JsonT(n.data);
    j["profile"] = n.profile;
    j["badge"] = n.badge;
    return j;
}

} // namespace sdk

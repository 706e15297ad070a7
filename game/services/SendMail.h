// SPDX-License-Identifier: MIT
// Feedback and rating: opens the mail app with a feedback mail that names the game, its
// version and the device, opens the game's store page, and hides its own panel. Bound to
// controls when the scenes are built; the game itself never calls them.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace game {

class SendMail : public eng::ComponentOf<SendMail> {
public:
    // Stores 1 under "RateUsLorvane" and opens "mailto:" + mailbox + "?subject=" + the escaped
    // title ("app.title") + "&body=" + the escaped feedback text with the device's facts.
    void emailUs();
    // Stores 1 under "RateUsLorvane" and opens "market://details?id=" + the package.
    void giveStar();
    // Deactivates the object that holds this component (its panel).
    void hidePanel();

    // Percent-escapes url for a mail address: bytes outside 32..126 and the characters
    // @&;:<>=?"'/\!#%+$,{}|^[]` as "%" and two lowercase hex digits, spaces as "%20". Only
    // emailUs needs it; public so that the escaping can be checked on its own.
    static std::string escapeUrl(std::string_view url);

private:
    // Reads the package ("app.package") and the mailbox ("feedback.email") from the build
    // settings of its engine.
    void readSettings();

    std::string packageName;
    std::string email;
};

} // namespace game

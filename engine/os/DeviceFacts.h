// SPDX-License-Identifier: MIT
// The desktop's answers to "which system and which machine is this", for the feedback mail.
// The describe functions are pure, so any system's files can be fed to them; the read
// functions feed them this machine's files.
#pragma once

#include <string>
#include <string_view>

namespace eng {

// One line such as "Debian 12 (bookworm), Linux 6.1.0-18-amd64 / x86_64" from the text of an
// os-release file and the kernel's name, release and machine (uname). Nothing before the
// " / machine" tail holds a "/", so the text up to the first "/" names the system and kernel
// (a name such as "Debian GNU/Linux" loses its slashed word). Without os-release text the line
// starts at the kernel; without a machine there is no tail.
std::string describeDesktopOs(std::string_view osRelease, std::string_view kernelName, std::string_view kernelRelease,
                              std::string_view machine);

// "Brand Model": the first word of the firmware's vendor name, then its product name, e.g.
// "Dell" + "XPS 13 9310" from "Dell Inc." and "XPS 13 9310". Placeholders that board makers
// leave in the firmware ("To Be Filled By O.E.M.", "System Product Name", ...) count as
// missing; with nothing left, "Desktop PC".
std::string describeDesktopModel(std::string_view vendor, std::string_view product);

// This machine's: /etc/os-release (or /usr/lib/os-release) and uname.
std::string readDesktopOs();
// This machine's: /sys/class/dmi/id/sys_vendor and product_name.
std::string readDesktopModel();

} // namespace eng

// SPDX-License-Identifier: MIT
// N_ marks a source-language text for the message catalogues (xgettext --keyword=N_, po/)
// without translating it where it stands: it is translated where it is shown
// (engine/os/Translations.h), so what the log, the trace and the scripts read stays English.
#pragma once

#define N_(text) text

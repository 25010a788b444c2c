#pragma once

#include <QString>

namespace blanker {

struct TUpdateOptions {
    bool AutoCheckUpdate = true; // look for a newer version a few seconds after the window is back in use
    QString Site;                // "Адреса оновлень": the institution's own update mirror, or empty
    QString SupportContact;      // the institution's support (e-mail or phone) for About, or empty
};

} // namespace blanker

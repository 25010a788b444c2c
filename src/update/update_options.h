#pragma once

#include <QString>

namespace blanker {

struct TUpdateOptions {
    bool AutoCheckUpdate = true; // look for a newer version a few seconds after start
    QString Site;                // "Адреса оновлень": the institution's own update mirror, or empty
};

} // namespace blanker

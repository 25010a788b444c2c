#pragma once

namespace blanker {

struct TUpdateOptions {
    bool AutoCheckUpdate = true; // look for a newer version a few seconds after start
};

} // namespace blanker

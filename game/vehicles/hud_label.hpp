#pragma once
// A HUD text that is formatted only when the value it shows changes: the read-outs are set every
// frame, while their numbers change far less often.
#include <string>
#include <string_view>
#include <utility>

#include "engine/ui/text.hpp"

namespace game::hud {

// Sets `text` unless it already reads `wanted` (no string is made for the usual case).
inline void showText(eng::ui::Text& text, std::string_view wanted) {
    if (text.text() != wanted) text.setText(std::string(wanted));
}

template <class Key>
class CachedLabel {
public:
    // Shows format(key) on `text`, formatting it again only when the key differs from the last
    // one; a text something else has written meanwhile is put back, as setting it each frame would.
    template <class Format>
    void show(eng::ui::Text& text, const Key& key, Format&& format) {
        if (!(valid_ && key_ == key)) {
            shown_ = std::forward<Format>(format)(key);
            key_ = key;
            valid_ = true;
        }
        if (text.text() != shown_) text.setText(shown_);
    }

private:
    bool valid_ = false;
    Key key_{};
    std::string shown_;
};

}  // namespace game::hud

#pragma once
// A UI text laid out into one quad per character. Characters are the text's code points (UTF-8;
// malformed bytes show as U+FFFD) except line breaks ('\n', '\r'), which start a new line and get
// no quad. Blanks (spaces, tabs) get a quad too, of zero size at their pen position, so character
// k always owns vertices 6k..6k+5 whatever the text contains. Each quad is six vertices in the
// order top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
//
// Layout is in the element's own space (canvas units, y up, origin at the pivot) inside its rect;
// with Wrap, lines break at blanks (a word wider than the rect breaks between letters) and the
// blank at a break stays at the end of its line. Vertical overflow is allowed either way.
#include <memory>
#include <string>

#include "engine/ui/font.hpp"
#include "engine/ui/graphic.hpp"

namespace eng::ui {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalOverflow { Wrap, Overflow };

class Text : public Graphic {
public:
    std::string font;   // TrueType file; empty: the default font
    float fontSize = 14;  // em size in canvas units (1..300)
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;

    const std::string& text() const { return text_; }
    void setText(std::string t);

    // Quads in the mesh: the number of characters other than line breaks.
    int characterCount() const;
    // The font in use and its atlas (for the renderer).
    std::shared_ptr<Font> fontAsset() const;
    // The size the font is rasterised at: the em size in screen pixels where the text is drawn
    // (fontSize x the canvas scale), so text stays crisp in any window.
    int pixelSize() const;
    // Screen pixels per canvas unit at this text.
    float screenScale() const;

protected:
    void populateMesh(std::vector<UIVertex>& out, const Rect& rect) override;
    bool inputsChanged() override;

private:
    struct Key {
        std::string text, font;
        int px = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        float lineSpacing = 1;
        HorizontalOverflow overflow = HorizontalOverflow::Wrap;
        int atlasHeight = 0;
        bool operator==(const Key&) const = default;
    };
    Key currentKey() const;
    std::string text_;
    Key built_;
};

}  // namespace eng::ui

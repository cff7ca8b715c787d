// The overlay list the UI fills: fill amounts, batching by atlas, and refusing bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/render/ui_draw_list.hpp"

using namespace eng;

namespace {

// Largest x among the batch's vertices; a batch without vertices gives the start value, -1e9.
float rightEdge(const UiBatch& b) {
    float x = -1e9f;
    for (const auto& v : b.vertices) x = std::max(x, v.position.x);
    return x;
}

TEST(UiDrawList_, ImagesFillFromTheLeft) {
    struct Case { float fill; float right; bool drawn; };
    // The image starts at x = 10 and is 100 wide, so a fill of 0.25 ends at 10 + 25 = 35. A fill
    // of 2 is held to 1 and ends at 110, while zero, negative and NaN fills add nothing.
    for (Case c : {Case{1, 110, true}, Case{0.25f, 35, true}, Case{2, 110, true}, Case{0, 0, false},
                   Case{-1, 0, false}, Case{NAN, 0, false}}) {
        UiDrawList list;
        list.addImage(10, 20, 100, 30, Color::white(), c.fill);
        ASSERT_EQ(!list.empty(), c.drawn) << "fill " << c.fill;
        if (c.drawn) {
            EXPECT_FLOAT_EQ(rightEdge(list.batches()[0]), c.right) << "fill " << c.fill;
            EXPECT_EQ(list.batches()[0].vertices.size(), 6u);
        }
    }
}

TEST(UiDrawList_, BatchesFollowDrawingOrderAndShareRunsOfOneAtlas) {
    auto atlas = std::make_shared<UiAtlas>();
    atlas->width = 2;
    atlas->height = 2;
    atlas->pixels = {0, 255, 255, 0};
    ASSERT_TRUE(atlas->finish());
    std::shared_ptr<const UiAtlas> a = atlas;
    UiVertex quad[6] = {};
    UiDrawList list;
    list.addRect(0, 0, 5, 5, Color::white());
    list.addTriangles(a, quad, 6);
    list.addTriangles(a, quad, 6);
    list.addRect(0, 0, 5, 5, Color::black());  // over the text: must come after it
    // The two glyph runs share an atlas and follow each other, so they merge into one batch of 12
    // vertices; the black rectangle can't join the white one without slipping under the text.
    ASSERT_EQ(list.batches().size(), 3u);
    EXPECT_EQ(list.batches()[1].atlas, a);
    EXPECT_EQ(list.batches()[1].vertices.size(), 12u);
    EXPECT_EQ(list.batches()[2].atlas, nullptr);
}

TEST(UiDrawList_, BadTrianglesAndAtlasesAreRefusedWithALogLine) {
    UiVertex quad[7] = {};
    auto bad = std::make_shared<UiAtlas>();
    bad->width = 4;
    bad->height = 4;
    bad->pixels.resize(3);
    // Started before the first bad call, so that no log line is lost.
    log::Capture cap;
    EXPECT_FALSE(bad->finish());
    UiDrawList list;
    list.addTriangles(bad, quad, 6);
    EXPECT_TRUE(list.empty());
    // No atlas is valid input and means plain colour; the seventh vertex forms no triangle, so six
    // are kept.
    list.addTriangles(nullptr, quad, 7);
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].vertices.size(), 6u) << "the ragged tail is dropped";
    EXPECT_TRUE(cap.contains("not a multiple of 3"));
    EXPECT_TRUE(cap.contains("invalid atlas"));
}

}  // namespace

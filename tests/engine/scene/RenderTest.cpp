// Drawing, checked on the pixels of rendered frames: labels in the project fonts have every
// Vietnamese glyph, pictures stand upright and turn clockwise, a clipping node with a
// transparent disc cuts a disc, and a node of scale 0 does not stop the drawing of the rest.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/image/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleFlower.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace eng;

struct Pixel {
  int r, g, b;
  // The margin of 40 a channel lets blended and rounded colours pass, yet keeps 0, 128 and 255
  // apart, which the half-opaque checks rely on.
  bool is(int R, int G, int B) const { return std::abs(r - R) < 40 && std::abs(g - G) < 40 && std::abs(b - B) < 40; }
};

// It stands in Pixel's own namespace so that the lookup by argument finds it when a failed check
// streams a pixel into its message.
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "rgb(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// A test adds nodes to scene(), calls render() and reads the frame with at(). Nothing is drawn
// between renders, so after changing a node it has to render again before looking.
class RenderTest : public testsupport::EngineFixture {
 protected:
  void render() {
    director()->renderFrame();
    // An error in a cairo context sticks: later drawing calls on it do nothing. Checking after
    // each frame names the frame that broke it, instead of leaving a black picture to puzzle over.
    // The ASSERT leaves this helper, not the calling test.
    ASSERT_EQ(cairo_status(renderer()->context()), CAIRO_STATUS_SUCCESS);
  }
  Renderer* renderer() const { return director()->getRenderer(); }
  // The colour drawn at a design point (origin bottom left).
  Pixel at(float x, float y) const {
    Renderer* r = renderer();
    cairo_surface_t* s = r->surface();
    // Cairo asks for a flush before an image surface's bytes are read directly, so that pending
    // drawing has reached them.
    cairo_surface_flush(s);
    // Design y grows upwards and rows grow downwards. At scale 1 and height 1200, y = 600.5 is row
    // 599, while y = 0 gives row 1200, one past the end, which the clamp below brings back to
    // 1199.
    int px = int(std::floor(x * r->scaleX())), py = int(std::floor(r->height() - y * r->scaleY()));
    px = std::clamp(px, 0, r->width() - 1);
    py = std::clamp(py, 0, r->height() - 1);
    const unsigned char* row = cairo_image_surface_get_data(s) + py * cairo_image_surface_get_stride(s);
    uint32_t v;
    // An ARGB32 pixel is one 32-bit number in the machine's byte order with alpha on top, so the
    // shifts find the channels whatever that order is. Alpha is left out of the result.
    std::memcpy(&v, row + px * 4, 4);
    return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
  }
  // A picture painted by paint in its own pixels (origin top left).
  static Texture2D* picture(int w, int h, const std::function<void(cairo_t*)>& paint) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    paint(cr);
    cairo_destroy(cr);
    // The size given equals the pixel size, so one pixel of the picture is one design unit at
    // scale 1.
    return Texture2D::createWithSurface(s, Size(float(w), float(h)));
  }
  // Colours go in as cairo's 0 to 1, while Pixel reads them back as 0 to 255. The painter runs
  // before picture() returns, so it may capture the arguments by reference.
  static Sprite* solid(int w, int h, double r, double g, double b) {
    return Sprite::createWithTexture(picture(w, h, [&](cairo_t* cr) {
      cairo_set_source_rgb(cr, r, g, b);
      cairo_paint(cr);
    }));
  }
};

// ---- text

const char* const kFonts[] = {"fonts/UTM Duepuntozero_1.ttf", "fonts/UTM DuepuntozeroBold_1.ttf"};

// The last two rows go through the vowels and đ with their tones in both cases; the rows before
// them add digits, punctuation and a line break.
const char* const kVietnamese[] = {
    "Thứ Hai, ngày 23 tháng 12",
    "Thứ Ba, Thứ Tư, Thứ Năm, Thứ Sáu, Thứ Bảy, Chủ Nhật",
    "12/11/2023 Âm Lịch",
    "Hôm nay là mùng 1 Tết.\nChúc mừng năm mới.",
    "Còn 5 ngày nữa là Tết.",
    "KHÓA MÀN HÌNH",
    "Không có mật khẩu!",
    "Huỷ kích hoạt",
    "CÀI ĐẶT MẬT KHẨU",
    "Vẽ 1 hình mẫu mới làm mật khẩu",
    "Chạm vào màn hình để mở khoá",
    "Không tạo được ảnh!",
    "12 CON GIÁP",
    // every letter with every tone
    "aàáảãạ ăằắẳẵặ âầấẩẫậ đ eèéẻẽẹ êềếểễệ iìíỉĩị oòóỏõọ ôồốổỗộ ơờớởỡợ uùúủũụ ưừứửữự yỳýỷỹỵ",
    "AÀÁẢÃẠ ĂẰẮẲẴẶ ÂẦẤẨẪẬ Đ EÈÉẺẼẸ ÊỀẾỂỄỆ IÌÍỈĨỊ OÒÓỎÕỌ ÔỒỐỔỖỘ ƠỜỚỞỠỢ UÙÚỦŨỤ ƯỪỨỬỮỰ YỲÝỶỸỴ",
};

TEST_F(RenderTest, LabelsInTheProjectFontsHaveEveryVietnameseGlyph) {
  for (const char* font : kFonts) {
    SCOPED_TRACE(font);
    // GTEST_SKIP returns from the whole test, so a missing first font leaves the second unchecked
    // too.
    if (!std::filesystem::exists(resourceRoot() + font)) GTEST_SKIP() << font << " is not there yet";
    for (const char* text : kVietnamese) {
      auto* label = Label::createWithTTF(text, font, 40);
      EXPECT_TRUE(label->hasAllGlyphs()) << text;
      EXPECT_GT(label->getContentSize().width, 0);
    }
    // The check can fail: no Latin font has these.
    EXPECT_FALSE(Label::createWithTTF("漢字", font, 40)->hasAllGlyphs());
  }
}

TEST_F(RenderTest, ALabelDrawsItsTextInItsColourInsideItsBox) {
  const char* font = kFonts[0];
  if (!std::filesystem::exists(resourceRoot() + font)) GTEST_SKIP() << font << " is not there yet";
  auto* label = Label::createWithTTF("Thứ Hai", font, 60);
  label->setTextColor(Color4B(0, 255, 0, 255));
  label->setPosition(360, 600);
  scene()->addChild(label);
  render();
  const Size size = label->getContentSize();
  int green = 0, outside = 0;
  for (int y = 0; y < 1200; y += 2)
    for (int x = 0; x < 720; x += 2) {
      // The half unit aims at the middle of a pixel, so that the floor in at() does not have to
      // decide on a pixel border.
      Pixel p = at(x + 0.5f, y + 0.5f);
      // The label is centred on (360, 600). The 2 units of margin leave room for smoothed glyph
      // edges and for the sampling step.
      bool inBox = std::fabs(x - 360) < size.width / 2 + 2 && std::fabs(y - 600) < size.height / 2 + 2;
      // Counting above half strength ignores faint edge pixels; one stronger sample outside the
      // box is enough to fail the test.
      if (p.g > 128) (inBox ? green : outside)++;
    }
  EXPECT_GT(green, 50);
  EXPECT_EQ(outside, 0);
}

// ---- pictures

TEST_F(RenderTest, APictureStandsUprightAndTurnsClockwise) {
  // 200 x 40: the left half red above blue, the right half green.
  auto* sprite = Sprite::createWithTexture(picture(200, 40, [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 100, 20);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 0, 20, 100, 20);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_rectangle(cr, 100, 0, 100, 40);
    cairo_fill(cr);
  }));
  // Centred here, the picture covers 260..460 x 580..620. Cairo's y runs down, so the red painted
  // at rows 0..20 has to show in the upper half, around y = 610.
  sprite->setPosition(360, 600);
  scene()->addChild(sprite);
  render();
  EXPECT_TRUE(at(310, 610).is(255, 0, 0)) << at(310, 610);
  EXPECT_TRUE(at(310, 590).is(0, 0, 255)) << at(310, 590);
  EXPECT_TRUE(at(410, 600).is(0, 255, 0)) << at(410, 600);
  EXPECT_TRUE(at(360, 640).is(0, 0, 0)) << at(360, 640);

  sprite->setRotation(90);  // the right end turns down, the top to the right
  // With y up, a clockwise quarter turn takes an offset (x, y) from the centre to (y, -x): the
  // middle of the red part goes from (-50, 10) to (10, 50), which is (370, 650).
  render();
  EXPECT_TRUE(at(360, 550).is(0, 255, 0)) << at(360, 550);
  EXPECT_TRUE(at(370, 650).is(255, 0, 0)) << at(370, 650);
  EXPECT_TRUE(at(350, 650).is(0, 0, 255)) << at(350, 650);
  // This point was green before the turn; the picture is now 40 wide, 340..380, so the old frame
  // must be gone here.
  EXPECT_TRUE(at(410, 600).is(0, 0, 0)) << at(410, 600);

  sprite->setFlippedX(true);  // mirrored inside its own box
  sprite->setRotation(0);
  render();
  EXPECT_TRUE(at(310, 600).is(0, 255, 0)) << at(310, 600);
  EXPECT_TRUE(at(410, 610).is(255, 0, 0)) << at(410, 610);
}

TEST_F(RenderTest, ATurnedNineSliceLooksAsTheTurnedPictureAndIsTurnedOnlyOnChange) {
  // 200 x 20: red, then green; a nine-slice at its own size is the picture itself.
  const std::string file = tempDir() + "/segment.png";
  {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 20);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 100, 20);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_rectangle(cr, 100, 0, 100, 20);
    cairo_fill(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(s, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
  }
  // The bytes are copied because the next frame is drawn into the same surface, and the frames are
  // compared with each other later.
  auto frameBytes = [this]() {
    cairo_surface_t* s = renderer()->surface();
    cairo_surface_flush(s);
    const auto* data = cairo_image_surface_get_data(s);
    return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(s) * renderer()->height());
  };
  // The picture painted turned straight onto a black frame, clipped to its box.
  render();
  {
    cairo_t* cr = renderer()->context();
    cairo_surface_t* picture = cairo_image_surface_create_from_png(file.c_str());
    // This is the renderer's own context: the transform and the clip set here have to be undone
    // before it draws the next frame.
    cairo_save(cr);
    // The box never enters the scene. With the same anchor, position and rotation as the segment
    // below, it supplies the transform that the segment should be drawn with.
    auto* box = Node::create();
    box->setContentSize(Size(200, 20));
    box->setAnchorPoint(Vec2(0, 0.5f));
    box->setPosition(300.3f, 600.6f);
    box->setRotation(37);
    // The flip by the height of 20 puts the origin at the picture's top left with y down, as cairo
    // expects; without it red and green would keep their places but the picture would be upside
    // down.
    ASSERT_TRUE(renderer()->setTransformFlipped(box->getNodeToParentTransform(), 20));
    cairo_rectangle(cr, 0, 0, 200, 20);
    cairo_clip(cr);
    cairo_set_source_surface(cr, picture, 0, 0);
    // The filter belongs to the source pattern, so it has to be set after
    // cairo_set_source_surface, which makes a new one.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(picture);
  }
  const std::vector<unsigned char> expected = frameBytes();

  // The middle part starts at 5 and is 190 wide, leaving ends of 5 on the left and right; at 200 x
  // 20 no part is stretched.
  auto* segment = Scale9Sprite::create(file, Rect(5, 0, 190, 20));
  ASSERT_NE(segment, nullptr);
  segment->setAnchorPoint(Vec2(0, 0.5f));
  segment->setPosition(300.3f, 600.6f);
  segment->setRotation(37);
  scene()->addChild(segment);
  // The new frame has to clear the hand-painted picture, or the two would lie on top of each other
  // and the comparison would prove little.
  render();
  const std::vector<unsigned char> drawn = frameBytes();
  int worst = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) worst = std::max(worst, std::abs(int(drawn[i]) - int(expected[i])));
  // The nine-slice is put together from parts and may round differently at seams and smoothed
  // edges; 6 of 255 a channel allows that, but not a shift of the red-green border.
  EXPECT_LE(worst, 6);
  // Clockwise: the segment runs down to the right, red first, then green.
  const double r = -37 * M_PI / 180;
  // The angle is negative because clockwise runs against the usual direction with y up. 50 along
  // the segment is about (340, 570), in the red half; 150 along is in the green one.
  EXPECT_TRUE(at(300 + 50 * std::cos(r), 600 + 50 * std::sin(r)).is(255, 0, 0));
  EXPECT_TRUE(at(300 + 150 * std::cos(r), 600 + 150 * std::sin(r)).is(0, 255, 0));
  // 30 to the side of the middle is well off a segment that reaches just 10 to either side.
  EXPECT_TRUE(at(300 + 100 * std::cos(r) - 30 * std::sin(r), 600 + 100 * std::sin(r) + 30 * std::cos(r)).is(0, 0, 0));

  // Drawn turned straight while new; turned into a copy once it holds for a frame (the same
  // pixels but for rounding), which is kept while it stays or moves by whole pixels; drawn straight again while
  // it turns or stretches, and turned anew once it holds.
  EXPECT_EQ(segment->turnCount(), 0u);
  // The second frame with the same turn and size is the one that makes the copy.
  render();
  const unsigned long turned = segment->turnCount();
  EXPECT_EQ(turned, 1u);
  const std::vector<unsigned char> fromCopy = frameBytes();
  worst = 0;
  for (std::size_t i = 0; i < fromCopy.size(); ++i) worst = std::max(worst, std::abs(int(fromCopy[i]) - int(drawn[i])));
  EXPECT_LE(worst, 2);
  render();
  // Both coordinates change by exactly 10, so the fractions .3 and .6 stay and the copy still fits
  // the pixel grid. A move by part of a pixel would not meet that condition.
  segment->setPosition(310.3f, 590.6f);
  render();
  EXPECT_EQ(segment->turnCount(), turned);
  EXPECT_TRUE(at(310 + 150 * std::cos(r), 590 + 150 * std::sin(r)).is(0, 255, 0));
  segment->setRotation(40);
  // First frame at the new angle: drawn straight, count unchanged. The next frame finds the angle
  // held and makes the new copy.
  render();
  EXPECT_EQ(segment->turnCount(), turned);
  render();
  EXPECT_EQ(segment->turnCount(), turned + 1);
  segment->setContentSize(Size(100, 20));
  // Two frames again after a change of size: the first draws straight, the second makes the third
  // copy, hence turned + 2.
  render();
  render();
  EXPECT_EQ(segment->turnCount(), turned + 2);
  // 150 along is past the end of a segment now 100 long, so neither the old copy nor the old frame
  // may show here.
  EXPECT_TRUE(at(310 + 150 * std::cos(r), 590 + 150 * std::sin(r)).is(0, 0, 0));
}

TEST_F(RenderTest, ASpriteOfASubRectangleShowsOnlyThatRectangle) {
  Texture2D* texture = picture(40, 20, [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 20, 20);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_rectangle(cr, 20, 0, 20, 20);
    cairo_fill(cr);
  });
  // The frame takes the right half of the texture, the green one; red showing anywhere means that
  // the cut was ignored.
  auto* sprite = Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(20, 0, 20, 20)));
  sprite->setScale(5);
  sprite->setPosition(360, 600);
  scene()->addChild(sprite);
  render();
  EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
  // Five times 20 makes 100, so the sprite covers 310..410. The sample at -45 is one picture pixel
  // inside the cut, where red would first leak in from the neighbouring half.
  for (float dx : {-45.f, 0.f, 45.f}) EXPECT_TRUE(at(360 + dx, 600).is(0, 255, 0)) << dx << ": " << at(360 + dx, 600);
  EXPECT_TRUE(at(360 - 55, 600).is(0, 0, 0));
}

// ---- clipping

TEST_F(RenderTest, AClippingNodeWithADiscStencilCutsARotatedPictureToADisc) {
  struct Case {
    const char* name;
    Color4F stencilColour;
    bool inverted;
  };
  const Case cases[] = {
      {"transparent disc", Color4F(0, 0, 0, 0), false},
      {"opaque disc, never drawn itself", Color4F(0, 0, 1, 1), false},
      {"transparent disc, inverted", Color4F(0, 0, 0, 0), true},
  };
  const float r = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The photo disc of a lock item: a picture larger than the disc, turned, in a clip.
    Sprite* photo = solid(300, 300, 1, 0, 0);
    // Half the photo's side is 150, more than the largest sampled radius of 140, so at any turn a
    // black sample comes from the clip and not from the photo's own edge.
    photo->setRotation(30);
    photo->setPosition(r, r);
    auto* mask = DrawNode::create();
    // The disc is centred at (r, r) in a clip of size 2r anchored at its middle, which puts it on
    // (360, 600) in the scene.
    mask->drawSolidCircle(Vec2(r, r), r, 360, 5000, 1, 1, c.stencilColour);
    auto* clip = ClippingNode::create(mask);
    clip->setAnchorPoint(Vec2(0.5f, 0.5f));
    clip->setContentSize(Size(2 * r, 2 * r));
    clip->setInverted(c.inverted);
    clip->addChild(photo);
    clip->setPosition(360, 600);
    scene()->addChild(clip);
    render();

    const bool insideShown = !c.inverted;
    for (int i = 0; i < 16; ++i) {
      const double a = i * M_PI / 8;
      // The radii stay 8 away from the rim at 100, where smoothing mixes red and black.
      for (float radius : {0.f, 60.f, 92.f, 108.f, 140.f}) {
        const float x = 360 + radius * float(std::cos(a)), y = 600 + radius * float(std::sin(a));
        // For the inverted clip insideShown is false, so a radius of 108 gives false == false:
        // shown. A radius of 92 gives true == false: hidden.
        const bool shown = (radius < r) == insideShown;
        Pixel p = at(x, y);
        EXPECT_TRUE(shown ? p.is(255, 0, 0) : p.is(0, 0, 0)) << "radius " << radius << " angle " << i << ": " << p;
      }
    }
    // The cases share one scene; a clip left in it would show through the next one.
    clip->removeFromParent();
  }
}

// Pictures under a clip, in it and over it are painted together (held back and painted band
// by band): the clip cuts only what it holds, and what is drawn later stays on top.
TEST_F(RenderTest, ARectangularClipCutsOnlyWhatItHoldsBetweenWhatIsUnderAndOver) {
  Sprite* under = solid(720, 1200, 0, 0, 1);
  under->setPosition(360, 600);
  scene()->addChild(under);
  auto* clip = ClippingNode::create(solid(200, 200, 1, 1, 1));  // a box: 260..460 x 500..700
  clip->setAnchorPoint(Vec2(0.5f, 0.5f));
  clip->setContentSize(Size(200, 200));
  clip->setPosition(360, 600);
  // The stencil has its own place inside the clip: (100, 100) is the middle of the 200 x 200
  // content, so box and clip coincide.
  clip->getStencil()->setPosition(100, 100);
  Sprite* held = solid(400, 100, 1, 0, 0);  // 160..560 x 550..650, cut to the box
  held->setPosition(100, 100);
  clip->addChild(held);
  scene()->addChild(clip);
  Sprite* over = solid(60, 60, 0, 1, 0);  // 420..480 x 570..630, over the box's right edge
  over->setPosition(450, 600);
  scene()->addChild(over);
  render();
  struct Expected {
    float x, y;
    int r, g, b;
  };
  // (360, 680) is inside the box but beside the held picture: blue there shows that the white
  // stencil is not drawn itself. (200, 600) and (520, 600) are the held picture's cut ends. (475,
  // 600) is right of the box and still green, so the clip has ended before the later sprite.
  const Expected points[] = {
      {360, 600, 255, 0, 0}, {270, 640, 255, 0, 0}, {200, 600, 0, 0, 255}, {520, 600, 0, 0, 255},
      {360, 680, 0, 0, 255}, {440, 600, 0, 255, 0}, {475, 600, 0, 255, 0}, {360, 520, 0, 0, 255},
  };
  for (const Expected& e : points) {
    const Pixel p = at(e.x, e.y);
    EXPECT_TRUE(p.is(e.r, e.g, e.b)) << "at " << e.x << ", " << e.y << ": " << p;
  }
}

// ---- robustness

struct BreakerCase {
  const char* name;
  // A function and not a node, so that each breaker is made when its own case runs and not all of
  // them up front.
  std::function<Node*()> make;
  bool showsNothing = true;  // particles live in the world frame and keep their own size
};

// Scale 0 gives a matrix that cannot be inverted. Handed to cairo, it would put the context into
// an error state that silences later drawing, so each case draws a sound node after the broken one
// and then one more frame.
TEST_F(RenderTest, ANodeOfScaleZeroDoesNotStopTheDrawingOfLaterNodes) {
  const std::string data = VELMORA_TEST_DATA;
  const BreakerCase cases[] = {
      {"sprite of scale 0",
       [] {
         Node* n = solid(50, 50, 1, 0, 0);
         n->setScale(0);
         return n;
       }},
      {"sprite of width 0",
       [] {
         Node* n = solid(50, 50, 1, 0, 0);
         n->setScaleX(0);
         return n;
       }},
      {"sprite of content size 0",
       [] {
         Node* n = solid(50, 50, 1, 0, 0);
         n->setContentSize(Size(0, 0));
         return n;
       }},
      {"sprite of content height 0",
       [] {
         Node* n = solid(50, 50, 1, 0, 0);
         n->setContentSize(Size(50, 0));
         return n;
       }},
      {"label of scale 0",
       [] {
         Node* n = Label::createWithTTF("Thứ Hai", kFonts[0], 40);
         n->setScale(0);
         return n;
       }},
      {"colour layer of scale 0",
       [] {
         Node* n = LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
         n->setScale(0);
         return n;
       }},
      {"draw node of scale 0",
       [] {
         auto* n = DrawNode::create();
         n->drawDot(Vec2(0, 0), 30, Color4F(1, 0, 0, 1));
         n->drawSegment(Vec2(0, 0), Vec2(50, 50), 5, Color4F(1, 0, 0, 1));
         n->setScale(0);
         return static_cast<Node*>(n);
       }},
      {"clipping node of scale 0",
       [] {
         auto* mask = DrawNode::create();
         mask->drawDot(Vec2(0, 0), 30, Color4F(0, 0, 0, 0));
         auto* clip = ClippingNode::create(mask);
         clip->addChild(solid(50, 50, 1, 0, 0));
         clip->setScale(0);
         return static_cast<Node*>(clip);
       }},
      {"nine-slice of scale 0",
       [data] {
         Node* n = Scale9Sprite::create(data + "/ref_frame.png", Rect(20, 20, 20, 20));
         // If the picture cannot be loaded, null has to reach the ASSERT_NE in the loop, which
         // reports it, and not be used here.
         if (n) n->setScale(0);
         return n;
       }},
      {"particles under a parent of scale 0",
       [] {
         Node* parent = Node::create();
         parent->addChild(ParticleFlower::createWithTotalParticles(50));
         parent->setScale(0);
         return parent;
       },
       false},
  };
  for (const BreakerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Node* breaker = c.make();
    ASSERT_NE(breaker, nullptr);
    breaker->setPosition(100, 100);
    scene()->addChild(breaker, 0);
    auto* after = LayerColor::create(Color4B(0, 255, 0, 255), 200, 200);
    // A colour layer is placed by its corner, so it covers 300..500 x 500..700, clear of the
    // breaker at (100, 100), and (400, 600) is its middle. Its z of 1 has it drawn after the
    // breaker.
    after->setPosition(300, 500);
    scene()->addChild(after, 1);
    // Time has to pass before drawing, or the particle case would have had no chance to emit a
    // dot.
    step(0.2f);
    render();
    EXPECT_TRUE(at(400, 600).is(0, 255, 0)) << "the later node was not drawn: " << at(400, 600);
    if (c.showsNothing) {
      EXPECT_TRUE(at(100, 100).is(0, 0, 0)) << at(100, 100);
    }

    breaker->removeFromParent();
    // The breaker is gone, but an error it left in the context would still be there: this frame
    // shows that the damage does not outlast the node.
    render();
    EXPECT_TRUE(at(400, 600).is(0, 255, 0)) << "the next frame was not drawn: " << at(400, 600);
    after->removeFromParent();
  }
}

TEST_F(RenderTest, AFrameIsBlackWhereNoOpaquePictureCoversItWhateverTheFrameBefore) {
  auto opaque = [](int w, int h, double r, double g, double b) {
    // RGB24 has no alpha, so this picture counts as opaque, unlike the ARGB32 ones from picture().
    // That matters here, since the test is about frames that an opaque picture covers.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    return Sprite::createWithTexture(Texture2D::createWithSurface(s, Size(float(w), float(h))));
  };
  // A screen-filling picture leaves nothing of the black clear to see...
  Sprite* full = opaque(720, 1200, 1, 0, 0);
  full->setPosition(360, 600);
  scene()->addChild(full);
  render();
  EXPECT_TRUE(at(5, 5).is(255, 0, 0)) << at(5, 5);
  // ...but the next frame, with a smaller one, or with nothing, is black around it.
  full->removeFromParent();
  Sprite* small = opaque(100, 100, 0, 0, 1);
  small->setPosition(360, 600);
  scene()->addChild(small);
  render();
  EXPECT_TRUE(at(360, 600).is(0, 0, 255)) << at(360, 600);
  // (5, 5) was red in the frame before; the small picture covers 310..410 x 550..650, so black
  // here means that the frame was cleared again.
  EXPECT_TRUE(at(5, 5).is(0, 0, 0)) << at(5, 5);
  small->setOpacity(128);
  render();
  // Half-opaque blue has to blend with black. Over the blue left from the last frame it would stay
  // at 255, so an opaque picture drawn faded must not count as covering what is under it.
  EXPECT_TRUE(at(360, 600).is(0, 0, 128)) << at(360, 600);
  small->removeFromParent();
  render();
  EXPECT_TRUE(at(360, 600).is(0, 0, 0)) << at(360, 600);
}

TEST_F(RenderTest, InvisibleNodesAndTheirChildrenAreNotDrawnAndOpacityShows) {
  Sprite* hidden = solid(100, 100, 1, 0, 0);
  hidden->setPosition(200, 200);
  hidden->addChild(solid(20, 20, 0, 0, 1));
  hidden->setVisible(false);
  scene()->addChild(hidden);
  Sprite* half = solid(100, 100, 1, 1, 1);
  half->setPosition(500, 200);
  half->setOpacity(128);
  scene()->addChild(half);
  render();
  EXPECT_TRUE(at(200, 200).is(0, 0, 0)) << at(200, 200);
  // White at opacity 128 over black gives 128 in each channel, far enough from both 0 and 255 for
  // the margin of Pixel::is.
  EXPECT_TRUE(at(500, 200).is(128, 128, 128)) << at(500, 200);
}

}  // namespace

// Random pictures with random outlines, removed and analysed through the
// batch tool's commands, checked against the rules every run must keep.
//
// The cases come from one seed: FILLFRONT_PROPERTY_SEED when set, else a
// fixed value.  A failing case reports the seed and its index; setting
// FILLFRONT_PROPERTY_CASE to that index as well runs that case alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <tuple>
#include <vector>

#include "BatchTestSupport.h"
#include "analysis/FillFront.h"
#include "batch/ScriptCommand.h"
#include "batch/ScriptRunner.h"
#include "platform/Bitmap.h"
#include "platform/ImageWriters.h"
#include "platform/NumText.h"
#include "support/TempDir.h"

namespace fillfront::batch {
namespace {

using fillfront::testing::TempDir;
using testing::Lines;

constexpr std::uint64_t kDefaultSeed = 0x2F1F'F0A7'5EED'0001ull;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Fewer cases under the sanitizers, whose every memory access is checked.
constexpr int kSmallCases = kSanitized ? 700 : 2000;
constexpr int kLargeCases = kSanitized ? 12 : 40;

std::optional<std::uint64_t> NumberFromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 0);
  if (end == text || *end != '\0') {
    ADD_FAILURE() << name << " is not a number: " << text;
    return std::nullopt;
  }
  return value;
}

std::uint64_t Seed() {
  return NumberFromEnvironment("FILLFRONT_PROPERTY_SEED").value_or(kDefaultSeed);
}

// ------------------------------------------------------------ generation

constexpr TColor kNearRed = 0x000000FEu;     // one step from red
constexpr TColor kNearWhite = 0x00FFFFFEu;   // one step from white
constexpr TColor kRedWithGreen = 0x000001FFu;

class CaseMaker {
 public:
  explicit CaseMaker(std::uint64_t seed, std::uint64_t index)
      : rng_(SeedOf(seed, index)) {}

  static std::mt19937_64 SeedOf(std::uint64_t seed, std::uint64_t index) {
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(index >> 32)};
    return std::mt19937_64(seq);
  }

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

  TColor AnyColour() { return static_cast<TColor>(Uniform(0, 0xFFFFFF)); }

  // A picture: random pixels, a few flat colours or a gradient, with
  // sometimes exact red, exact white and colours one step from them.
  Bitmap Picture(int w, int h) {
    Bitmap b(w, h);
    const int style = Uniform(0, 3);
    std::vector<TColor> palette;
    for (int i = Uniform(1, 5); i > 0; --i) palette.push_back(AnyColour());
    const int band = Uniform(1, 9);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        TColor c = 0;
        switch (style) {
          case 0: c = AnyColour(); break;
          case 1: c = palette[static_cast<std::size_t>((x / band + y / band) % palette.size())]; break;
          case 2: c = RGB(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 90); break;
          default: c = palette[0]; break;
        }
        b.SetPixel(x, y, c);
      }
    // Dots of the colours that matter to the commands.
    const TColor notable[] = {kRed, kWhite, kNearRed, kNearWhite, kRedWithGreen};
    for (TColor colour : notable) {
      if (!Chance(0.3)) continue;
      const int count = Uniform(1, std::max(1, w * h / 20));
      for (int i = 0; i < count; ++i) b.SetPixel(Uniform(0, w - 1), Uniform(0, h - 1), colour);
    }
    // A solid block of picture red or white.
    if (Chance(0.1)) {
      const TColor fill = Chance(0.5) ? kRed : kWhite;
      const int x0 = Uniform(0, w - 1), y0 = Uniform(0, h - 1);
      const int x1 = Uniform(x0, std::min(w - 1, x0 + 6)), y1 = Uniform(y0, std::min(h - 1, y0 + 6));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) b.SetPixel(x, y, fill);
    }
    return b;
  }

  // One coordinate along a side of `size` pixels: mostly inside, sometimes
  // on or just past an edge, far outside, beyond the result view, or at the
  // ends of the 32-bit range.
  int Coord(int size, int viewSize) {
    const int kind = Uniform(0, 99);
    if (kind < 62) return Uniform(0, size - 1);
    if (kind < 74) return Chance(0.5) ? 0 : size - 1;
    if (kind < 84) return Chance(0.5) ? Uniform(-4, -1) : Uniform(size, size + 4);
    if (kind < 90) return Uniform(std::max(size, viewSize), std::max(size, viewSize) + 1500);
    if (kind < 96) return Uniform(-3000, -5);
    const int extremes[] = {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX};
    return extremes[Uniform(0, 3)];
  }

  Point AnyPoint(int w, int h) { return {Coord(w, kViewLayoutWidth), Coord(h, kViewLayoutHeight)}; }
  Point InsidePoint(int w, int h) { return {Uniform(0, w - 1), Uniform(0, h - 1)}; }

  static std::string At(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
  static std::string Stroke(const std::vector<Point>& points) {
    std::string line = "stroke";
    for (Point p : points) {
      line += ' ';
      line += At(p);
    }
    return line;
  }

  // The script lines of a few strokes of every kind a hand can make.
  std::vector<std::string> Strokes(int w, int h) {
    std::vector<std::string> lines;
    std::vector<Point> drawn;  // vertices so far, for branches
    const int strokes = Uniform(0, 5);
    for (int s = 0; s < strokes; ++s) {
      std::vector<Point> pts;
      switch (Uniform(0, 8)) {
        case 0:
        case 1: {  // a closed rectangle
          Point a = AnyPoint(w, h), b = AnyPoint(w, h);
          if (Chance(0.7)) a = InsidePoint(w, h), b = InsidePoint(w, h);
          pts = {a, {b.x, a.y}, b, {a.x, b.y}, a};
          break;
        }
        case 2: {  // a closed polygon, often crossing itself
          for (int i = Uniform(3, 7); i > 0; --i) pts.push_back(AnyPoint(w, h));
          pts.push_back(pts.front());
          break;
        }
        case 3: {  // an open polyline
          for (int i = Uniform(2, 6); i > 0; --i) pts.push_back(AnyPoint(w, h));
          break;
        }
        case 4: {  // a scribble of short moves, sometimes closed
          Point p = InsidePoint(w, h);
          pts.push_back(p);
          for (int i = Uniform(3, 40); i > 0; --i) {
            p = {p.x + Uniform(-3, 3), p.y + Uniform(-3, 3)};
            pts.push_back(p);
          }
          if (Chance(0.5)) pts.push_back(pts.front());
          break;
        }
        case 5: {  // a branch from a point an earlier stroke passed through
          pts.push_back(drawn.empty() ? InsidePoint(w, h) : drawn[Uniform(0, static_cast<int>(drawn.size()) - 1)]);
          for (int i = Uniform(1, 3); i > 0; --i)
            pts.push_back(Chance(0.3) && !drawn.empty()
                              ? drawn[Uniform(0, static_cast<int>(drawn.size()) - 1)]
                              : AnyPoint(w, h));
          break;
        }
        case 6: {  // a single point: a press alone, or one painted pixel
          const Point p = InsidePoint(w, h);
          pts.push_back(p);
          if (Chance(0.6)) pts.push_back({p.x + (Chance(0.5) ? 1 : -1), p.y + Uniform(-1, 1)});
          break;
        }
        case 7: {  // along the edges of the picture
          const Point corners[] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
          const int first = Uniform(0, 3);
          const int count = Uniform(2, 5);
          for (int i = 0; i < count; ++i) pts.push_back(corners[(first + i) % 4]);
          break;
        }
        default: {  // single mouse events: presses with any button, moves, drags
          const char* buttons[] = {"left", "right", "middle"};
          const Point p = AnyPoint(w, h);
          lines.push_back("press " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                          buttons[Uniform(0, 2)]);
          drawn.push_back(p);
          for (int i = Uniform(1, 4); i > 0; --i) {
            const Point q = Chance(0.7) ? InsidePoint(w, h) : AnyPoint(w, h);
            lines.push_back(std::string(Chance(0.75) ? "drag " : "move ") + std::to_string(q.x) +
                            " " + std::to_string(q.y));
            drawn.push_back(q);
          }
          continue;
        }
      }
      lines.push_back(Stroke(pts));
      drawn.insert(drawn.end(), pts.begin(), pts.end());
    }
    return lines;
  }

 private:
  std::mt19937_64 rng_;
};

// ------------------------------------------------------------ expectations

bool IsRed(TColor c) { return c == kRed; }

// The pixels a view holds; every view has a picture once a command used it.
const Bitmap& Pixels(const ImageView& view) {
  static const Bitmap kNone;
  return view.GetPicture() != nullptr ? view.GetPicture()->pixels : kNone;
}
bool IsRedOrWhite(TColor c) { return c == kRed || c == kWhite; }

// The 32-bit float nearest k/81, as a patch of k known cells gives it.
const std::set<float>& EightyFirsts() {
  static const std::set<float> values = [] {
    std::set<float> v;
    for (int k = 0; k <= 81; ++k)
      v.insert(static_cast<float>(static_cast<long double>(k) * (1.0L / 81)));
    return v;
  }();
  return values;
}

// What the analysis must do on this result view: the 0/1 map, the walk by
// the neighbour rules, the patch means stored along it, and the messages.
struct ExpectedAnalysis {
  std::vector<std::string> messages;
  std::vector<FrontStep> steps;
  std::vector<float> confidence;  // w * h, row after row, as the walk leaves it
};

ExpectedAnalysis Expect(const Bitmap& result, int w, int h, std::size_t stepLimit) {
  ExpectedAnalysis e;
  auto cell = [&](int x, int y) -> float& {
    return e.confidence[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x];
  };
  e.confidence.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) cell(x, y) = IsRedOrWhite(result.Pixel(x, y)) ? 0.0f : 1.0f;

  std::optional<Point> start;
  for (int y = 0; y < h && !start; ++y)
    for (int x = 0; x < w && !start; ++x)
      if (IsRed(result.Pixel(x, y))) start = Point{x, y};
  if (!start) {
    e.messages.push_back(kNoOutlineMessage);
    return e;
  }
  auto text = [](Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
  e.messages.push_back(text(*start));

  auto patch = [&](Point c) {
    float sum = 0.0f;
    for (int y = c.y - 4; y <= c.y + 4; ++y)
      for (int x = c.x - 4; x <= c.x + 4; ++x)
        if (x >= 0 && y >= 0 && x < w && y < h) sum = sum + cell(x, y);
    return static_cast<float>(static_cast<long double>(sum) * (1.0L / 81));
  };
  const Point probes[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

  Point current = *start, previous{0, 0}, earlier{0, 0}, best = *start;
  int state = 0;
  std::set<std::tuple<int, int, int, int, int, int, int>> seen;
  while (e.steps.size() <= stepLimit) {
    const float cp = patch(current);
    cell(current.x, current.y) = cp;
    if (cp > cell(best.x, best.y)) best = current;
    e.messages.push_back("cp = " + FloatToStr(cp));
    e.messages.push_back("max_cp = (" + std::to_string(best.x) + " " + std::to_string(best.y) + ")");
    e.steps.push_back({current.x, current.y, cp, best.x, best.y});

    bool moved = false;
    for (const Point d : probes) {
      const Point q{current.x + d.x, current.y + d.y};
      if (q.x < 0 || q.y < 0 || q.x >= w || q.y >= h || !IsRed(result.Pixel(q.x, q.y))) continue;
      if (q == previous || (state == 2 && q == earlier)) continue;
      if (state > 0) earlier = previous;
      previous = current;
      current = q;
      state = std::min(state + 1, 2);
      moved = true;
      break;
    }
    if (current == *start) {
      e.messages.push_back(kDoneMessage);
      return e;
    }
    if (!moved) {
      e.messages.push_back(kNotClosedMessage + text(current));
      return e;
    }
    if (!seen.insert({current.x, current.y, previous.x, previous.y, earlier.x, earlier.y, state})
             .second) {
      e.messages.push_back(kLoopMessage + text(current));
      return e;
    }
  }
  return e;  // past the limit: the caller reports it
}

// The shape every analysis output must have, whatever the picture: the
// start alone first, then "cp = " and "max_cp = (" in pairs, then one of the
// walk's ends; or the no-outline message alone.  Returns the final kind.
std::string CheckMessageGrammar(const std::vector<std::string>& messages, int w, int h) {
  static const std::regex start(R"(^(0|[1-9][0-9]*),(0|[1-9][0-9]*)$)");
  // FloatToStr of a value in [0, 1]: 0, 1, a fixed fraction of at most 15
  // significant digits, or scientific notation below 0.0001.
  static const std::regex cp(
      R"(^cp = (0|1|0\.0{0,3}[1-9]([0-9]{0,13}[1-9])?|[1-9](\.[0-9]{0,13}[1-9])?E-([5-9]|[1-9][0-9]+))$)");
  static const std::regex max(R"(^max_cp = \((0|[1-9][0-9]*) (0|[1-9][0-9]*)\)$)");
  static const std::regex stopped("^(" + std::string(kNotClosedMessage) + "|" + kLoopMessage +
                                  R"()(0|[1-9][0-9]*),(0|[1-9][0-9]*)$)");

  if (messages.size() == 1 && messages[0] == kNoOutlineMessage) return "no outline";
  EXPECT_GE(messages.size(), 4u) << "too few messages";
  if (messages.size() < 4) return "malformed";
  std::smatch m;
  EXPECT_TRUE(std::regex_match(messages[0], m, start)) << messages[0];
  if (!m.empty()) {
    EXPECT_LT(std::stoi(m[1]), w);
    EXPECT_LT(std::stoi(m[2]), h);
  }
  EXPECT_EQ(messages.size() % 2, 0u) << "messages do not come in cp/max pairs";
  for (std::size_t i = 1; i + 1 < messages.size(); i += 2) {
    EXPECT_TRUE(std::regex_match(messages[i], cp)) << i << ": " << messages[i];
    EXPECT_TRUE(std::regex_match(messages[i + 1], m, max)) << i + 1 << ": " << messages[i + 1];
    if (!m.empty()) {
      EXPECT_LT(std::stoi(m[1]), w) << messages[i + 1];
      EXPECT_LT(std::stoi(m[2]), h) << messages[i + 1];
    }
    // The number reads back as the stored float it was written from.
    if (messages[i].rfind("cp = ", 0) == 0) {
      const long double value = std::strtold(messages[i].c_str() + 5, nullptr);
      EXPECT_GE(value, 0.0L) << messages[i];
      EXPECT_LE(value, 1.0L) << messages[i];
    }
  }
  const std::string& last = messages.back();
  if (last == kDoneMessage) return "done";
  if (std::regex_match(last, m, stopped))
    return m[1] == kNotClosedMessage ? "not closed" : "loop";
  ADD_FAILURE() << "the last message is not an end of the walk: " << last;
  return "malformed";
}

// ------------------------------------------------------------ one case

// The tool's output, kept as text; a message past the limit throws, so an
// analysis that would not stop fails the case instead of hanging the test.
class MessageSink : public std::streambuf {
 public:
  std::string text;
  std::size_t lineLimit = SIZE_MAX;

  void Clear() { text.clear(), lines_ = 0; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text.append(s, static_cast<std::size_t>(n));
    lines_ += static_cast<std::size_t>(std::count(s, s + n, '\n'));
    if (lines_ > lineLimit)
      throw std::runtime_error("more than " + std::to_string(lineLimit) + " messages");
    return n;
  }

 private:
  std::size_t lines_ = 0;
};

std::size_t RedPixels(const Bitmap& result, int w, int h) {
  std::size_t red = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) red += IsRed(result.Pixel(x, y)) ? 1 : 0;
  return red;
}

struct CaseOutcome {
  std::string end;  // how the analysis ended
  bool failed = false;
};

class RandomCase {
 public:
  RandomCase(const std::string& picturePath, std::uint64_t seed, std::uint64_t index, int maxW,
             int maxH, bool large)
      : maker_(seed, index), path_(picturePath) {
    if (large) {
      // Past the result view's 342 x 512 one way or both.
      const std::pair<int, int> sizes[] = {{400, 20}, {20, 600}, {343, 513}, {342, 512},
                                           {341, 530}, {360, 40}};
      const int pick = maker_.Uniform(0, 6);
      if (pick < 6) {
        w_ = sizes[pick].first, h_ = sizes[pick].second;
      } else {
        w_ = maker_.Uniform(300, 420), h_ = maker_.Uniform(1, 620);
      }
    } else {
      w_ = maker_.Uniform(1, maxW);
      h_ = maker_.Uniform(1, maxH);
    }
    picture_ = maker_.Picture(w_, h_);
    lines_ = maker_.Strokes(w_, h_);
    analyseTwice_ = maker_.Chance(0.25);
  }

  std::string Script() const {
    std::string s = "open " + path_ + "\n";
    for (const std::string& l : lines_) s += l + "\n";
    return s + "remove\nanalyse\n";
  }
  std::string Describe() const {
    return std::to_string(w_) + " x " + std::to_string(h_) + " picture, script:\n" + Script();
  }

  CaseOutcome Run() {
    CaseOutcome outcome;
    SaveBmp24(picture_, path_);
    MessageSink sink;
    std::ostream out(&sink);
    out.exceptions(std::ios::badbit);  // the sink's exception reaches the command's caller
    ScriptSession session(out, RunOptions{});
    const Workspace& ws = session.workspace();
    auto run = [&](const std::string& line) {
      const std::optional<ScriptCommand> command = ParseScriptLine(line);
      if (!command) {
        ADD_FAILURE() << "not a command: " << line;
        return;
      }
      try {
        session.Execute(*command);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "\"" << line.substr(0, 80) << "\" failed: " << e.what();
      }
    };

    run("open " + path_);
    EXPECT_EQ(ws.W(), w_);
    EXPECT_EQ(ws.H(), h_);
    EXPECT_TRUE(Pixels(ws.Image1) == picture_) << "the picture did not load as saved";
    for (const std::string& line : lines_) run(line);
    run("remove");
    EXPECT_EQ(sink.text, "") << "only the analysis shows messages";
    if (::testing::Test::HasFailure()) return outcome;

    const Bitmap source = Pixels(ws.Image1);
    const Bitmap result = Pixels(ws.Image2);
    CheckDrawing(source);
    CheckRemoval(source, result);

    // Twice the messages of the longest walk that stops.
    sink.lineLimit = 2 * (2 * RedPixels(result, w_, h_) * 8 * 3 + 2);
    run("analyse");
    const std::vector<std::string> messages = Lines(sink.text);
    outcome.end = CheckMessageGrammar(messages, w_, h_);
    CheckAnalysis(result, ws, messages);

    if (analyseTwice_ && !::testing::Test::HasFailure()) {
      // A second run starts from a fresh confidence map, so it repeats the first.
      const std::vector<FrontStep> first = ws.lastFront;
      sink.Clear();
      run("analyse");
      EXPECT_EQ(Lines(sink.text), messages) << "a second analysis differs from the first";
      EXPECT_EQ(ws.lastFront.size(), first.size());
    }
    outcome.failed = ::testing::Test::HasFailure();
    return outcome;
  }

 private:
  // Strokes only ever paint red onto the picture.
  void CheckDrawing(const Bitmap& source) const {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (source.Pixel(x, y) != picture_.Pixel(x, y) && !IsRed(source.Pixel(x, y))) {
          ADD_FAILURE() << "drawing left a colour other than red at " << x << "," << y;
          return;
        }
  }

  // Within the working area and the result view: red exactly where the
  // source is red, otherwise white or the source colour; the result view is
  // still white everywhere else.  A column's pixels above its first red
  // pixel, and rows without red, are plain copies.
  void CheckRemoval(const Bitmap& source, const Bitmap& result) const {
    EXPECT_EQ(result.Width(), kViewLayoutWidth);
    EXPECT_EQ(result.Height(), kViewLayoutHeight);
    for (int y = 0; y < result.Height(); ++y)
      for (int x = 0; x < result.Width(); ++x) {
        const TColor r = result.Pixel(x, y);
        if (x >= w_ || y >= h_) {
          if (r != kWhite) {
            ADD_FAILURE() << "outside the working area, result pixel " << x << "," << y
                          << " is not white";
            return;
          }
          continue;
        }
        const TColor s = source.Pixel(x, y);
        if (IsRed(s) != IsRed(r) || (r != kWhite && r != s)) {
          ADD_FAILURE() << "result pixel " << x << "," << y << " is " << r << " where the source is "
                        << s;
          return;
        }
      }
    for (int x = 0; x < std::min(w_, result.Width()); ++x)
      for (int y = 0; y < std::min(h_, result.Height()) && !IsRed(result.Pixel(x, y)); ++y)
        if (result.Pixel(x, y) != source.Pixel(x, y)) {
          ADD_FAILURE() << "above the first red pixel of column " << x << ", row " << y
                        << " is not a copy";
          return;
        }
    for (int y = 0; y < std::min(h_, result.Height()); ++y) {
      bool anyRed = false;
      for (int x = 0; x < w_; ++x) anyRed = anyRed || IsRed(source.Pixel(x, y));
      if (anyRed) continue;
      for (int x = 0; x < std::min(w_, result.Width()); ++x)
        if (result.Pixel(x, y) != source.Pixel(x, y)) {
          ADD_FAILURE() << "row " << y << " holds no red yet pixel " << x << " is not a copy";
          return;
        }
    }
  }

  void CheckAnalysis(const Bitmap& result, const Workspace& ws,
                     const std::vector<std::string>& messages) const {
    const std::size_t red = RedPixels(result, w_, h_);
    const std::size_t limit = red * 8 * 3;

    // A loose bound that any walk that stops keeps.
    EXPECT_LE(ws.lastFront.size(), limit) << red << " red pixels";
    if (red == 0) {
      EXPECT_EQ(messages, std::vector<std::string>{kNoOutlineMessage});
    }
    EXPECT_EQ(messages.size(), red == 0 ? 1 : 2 * ws.lastFront.size() + 2);

    const ExpectedAnalysis e = Expect(result, w_, h_, limit);
    ASSERT_LE(e.steps.size(), limit) << "the expected walk itself did not stop";
    EXPECT_EQ(messages, e.messages);
    ASSERT_EQ(ws.lastFront.size(), e.steps.size());
    for (std::size_t i = 0; i < e.steps.size(); ++i) {
      const FrontStep& got = ws.lastFront[i];
      const FrontStep& want = e.steps[i];
      EXPECT_TRUE(got.x == want.x && got.y == want.y && got.cp == want.cp &&
                  got.maxX == want.maxX && got.maxY == want.maxY)
          << "step " << i << ": (" << got.x << "," << got.y << ") cp " << got.cp << " max ("
          << got.maxX << " " << got.maxY << "), expected (" << want.x << "," << want.y << ") cp "
          << want.cp << " max (" << want.maxX << " " << want.maxY << ")";
      if (::testing::Test::HasFailure()) return;
    }

    // Every step's cp lies in [0, 1]; one that is not k/81 needs a front
    // pixel visited before it within its patch.
    std::map<std::pair<int, int>, float> lastCp;
    for (const FrontStep& s : ws.lastFront) {
      EXPECT_GE(s.cp, 0.0f);
      EXPECT_LE(s.cp, 1.0f);
      if (!EightyFirsts().count(s.cp)) {
        bool nearVisited = false;
        for (const auto& [p, v] : lastCp)
          nearVisited = nearVisited || (std::abs(p.first - s.x) <= 4 && std::abs(p.second - s.y) <= 4);
        EXPECT_TRUE(nearVisited) << "cp " << s.cp << " at " << s.x << "," << s.y
                                 << " is no k/81 though no visited pixel lies in its patch";
      }
      lastCp[{s.x, s.y}] = s.cp;
    }

    // The grid: a visited cell holds the cp last recorded for it; every
    // other cell 0 where the result view is red or white, else 1.
    ASSERT_TRUE(ws.grid);
    ASSERT_EQ(ws.grid->Width(), w_);
    ASSERT_EQ(ws.grid->Height(), h_);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const float got = (*ws.grid)(x, y).Confidence;
        const auto visited = lastCp.find({x, y});
        const float want = visited != lastCp.end() ? visited->second
                           : IsRedOrWhite(result.Pixel(x, y)) ? 0.0f
                                                              : 1.0f;
        const float replayed =
            e.confidence[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + x];
        if (got != want || got != replayed) {
          ADD_FAILURE() << "cell " << x << "," << y << " holds " << got << ", expected " << want
                        << " (replayed " << replayed << ")";
          return;
        }
      }
  }

  CaseMaker maker_;
  std::string path_;
  int w_ = 1;
  int h_ = 1;
  Bitmap picture_;
  std::vector<std::string> lines_;
  bool analyseTwice_ = false;
};

// Runs cases [first, first + count) and stops at the first failing one,
// with the seed, the index and the script in the report.
void RunCases(std::uint64_t first, int count, int maxW, int maxH, bool large,
              bool requireEveryEnd) {
  const std::uint64_t seed = Seed();
  const std::optional<std::uint64_t> only = NumberFromEnvironment("FILLFRONT_PROPERTY_CASE");
  TempDir dir;
  const std::string path = dir / "random picture.bmp";
  std::map<std::string, int> ends;
  for (std::uint64_t index = first; index < first + static_cast<std::uint64_t>(count); ++index) {
    if (only && *only != index) continue;
    RandomCase c(path, seed, index, maxW, maxH, large);
    SCOPED_TRACE("FILLFRONT_PROPERTY_SEED=" + std::to_string(seed) +
                 " FILLFRONT_PROPERTY_CASE=" + std::to_string(index));
    const CaseOutcome outcome = c.Run();
    if (outcome.failed || ::testing::Test::HasFailure()) {
      ADD_FAILURE() << "failing case: " << c.Describe();
      return;
    }
    ++ends[outcome.end];
  }
  std::string summary;
  for (const auto& [end, n] : ends) summary += " " + end + ": " + std::to_string(n) + ";";
  std::cout << "[ cases    ] seed " << seed << ", analysis ends:" << summary << "\n";
  if (only || !requireEveryEnd) return;
  // The generator must reach every way an analysis can end, or the cases
  // above prove less than they seem to.
  for (const char* end : {"done", "not closed", "loop", "no outline"})
    EXPECT_GT(ends[end], 0) << "no case ended with " << end << ";" << summary;
}

TEST(RandomOutlinesTest, SmallPicturesWithRandomStrokesKeepEveryRule) {
  RunCases(0, kSmallCases, 60, 50, false, true);
}

TEST(RandomOutlinesTest, PicturesLargerThanTheResultViewKeepEveryRule) {
  RunCases(1000000, kLargeCases, 0, 0, true, false);
}

}  // namespace
}  // namespace fillfront::batch

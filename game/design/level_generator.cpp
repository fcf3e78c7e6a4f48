/*
 * Makes puzzle levels from a seed by trial. For each attempt Generate derives a candidate seed,
 * lets a Sketcher draw a layout, and puts it through ever costlier tests: required mechanics,
 * character count, level and layout checks, then two solves. The first solve finds the fewest
 * cuts, from which the move budget is set; the second must win within that budget. The first
 * candidate to pass, with a difficulty in range, is returned; rejections are counted by cause.
 * Adding, removing or moving a random draw changes what a seed yields.
 */
#include "game/design/level_generator.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "engine/content/content_library.h"
#include "engine/scene/layers.h"
#include "game/design/layout_check.h"
#include "game/design/level_sketch.h"
#include "game/level/level_check.h"
#include "game/level/level_types.h"

namespace dangle {
namespace fs = std::filesystem;

namespace {

using C = CharacterColorType;

// Where things hang (world units on the level's plane): anchors at the top, characters above the
// catch area, columns across the view; pipes at the sides, clear of the level label and buttons.
constexpr float TOP = 7.4f;
constexpr float LOWEST = -2.2f;
constexpr float LEFT = -5.0f, RIGHT = 5.0f;
constexpr float PIPE_X = 3.3f;
constexpr float PIPE_ZONE = 2.4f;      // columns stay within this of the middle beside a pipe
constexpr float HIDDEN_LOWEST = -1.0f;  // a hidden character hangs at least this high (its reveal)
constexpr int MIN_CHARACTERS = 6;       // two trios at least

// The mixing relies on unsigned wrap-around. Different inputs give different outputs, so two seeds
// cannot collapse into one.
uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// A small generator of our own, so that a seed gives the same level on every standard library.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(SplitMix(seed)) {}
    // The output is also the next state, so a draw depends only on the seed and the number of
    // draws before it.
    uint64_t Next() { return s_ = SplitMix(s_); }
    // Both ends can come up: Int(2, 3) takes the remainder by 2 and adds 0 or 1. `hi` must not be
    // below `lo`; hi = lo - 1 would divide by zero.
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
    float Float(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 40) / static_cast<float>(1ULL << 24); }
    // The fraction lies in [0, 1), so a chance of 0 never succeeds and 1 always does. A draw is
    // spent either way.
    bool Chance(double p) { return static_cast<double>(Next() >> 11) / static_cast<double>(1ULL << 53) < p; }
    template <class T>
    void Shuffle(std::vector<T>& v) {
        // A Fisher-Yates shuffle from the end: position i - 1 swaps with one of the first i,
        // itself included. Lists of zero or one element use no draw.
        for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(Next() % i)]);
    }

private:
    uint64_t s_;
};

enum class Shape { Single, Stacked, Chain, Shared, Knot };

struct Candidate {
    LevelSketch sketch;
    std::vector<Mechanic> used;
    bool tight = false;
};

bool Has(const std::vector<Mechanic>& list, Mechanic m) { return std::find(list.begin(), list.end(), m) != list.end(); }

void Use(std::vector<Mechanic>& used, Mechanic m) {
    if (!Has(used, m)) used.push_back(m);
}

// The characters of a shape (slots for colours, filled later) hung in a column.
class Sketcher {
public:
    // Both lists are kept by reference and must outlive the Sketcher.
    Sketcher(uint64_t seed, const std::vector<Mechanic>& allowed, const std::vector<Mechanic>& required)
        : rng_(seed), allowed_(allowed), required_(required) {}

    // Pipes narrow the field, columns are planned and hung with a placeholder colour, and Fill
    // then hands out the colours. Call it once per Sketcher: slots_ is not cleared, and s_ and
    // used_ point into the candidate being made.
    Candidate Make() {
        Candidate c;
        LevelSketch& s = c.sketch;
        s_ = &s;
        used_ = &c.used;
        // Nothing is drawn when the mechanic is not allowed or is required, so the two lists also
        // shift the later draws of a seed.
        if (Has(allowed_, Mechanic::FiveSlots) && (Has(required_, Mechanic::FiveSlots) || rng_.Chance(0.5))) {
            s.slots = 5;
            Use(c.used, Mechanic::FiveSlots);
        }
        // Pipes first: they take the sides.
        float left = LEFT, right = RIGHT;
        const bool pipes = Has(allowed_, Mechanic::Pipe) || Has(allowed_, Mechanic::PipeTied);
        const bool needPipe = Has(required_, Mechanic::Pipe) || Has(required_, Mechanic::PipeTied);
        int pipeCount = pipes && (needPipe || rng_.Chance(0.6)) ? rng_.Int(1, 2) : 0;
        for (int p = 0; p < pipeCount; ++p) {
            // A second pipe takes the side opposite the first. Two pipes leave the columns -2.4 to
            // 2.4, a single one on the left leaves -2.4 to 5.0.
            const float side = p == 0 ? (rng_.Chance(0.5) ? -1.0f : 1.0f) : -pipeSide_;
            if (p == 0) pipeSide_ = side;
            if (side < 0) left = -PIPE_ZONE;
            else right = PIPE_ZONE;
            MakePipe(side, static_cast<PipeId>(p + 1));
        }
        std::vector<Shape> shapes = {Shape::Single};
        if (Has(allowed_, Mechanic::Stacked)) shapes.push_back(Shape::Stacked);
        if (Has(allowed_, Mechanic::Chains)) shapes.push_back(Shape::Chain);
        if (Has(allowed_, Mechanic::SharedCharacter)) shapes.push_back(Shape::Shared);
        if (Has(allowed_, Mechanic::Knots)) shapes.push_back(Shape::Knot);
        // Two to four colours set a goal of 6 to 12 characters; with five slots there are at most
        // three colours, so 9.
        const int colours = rng_.Int(2, s.slots == 5 ? 3 : 4);
        const size_t target = static_cast<size_t>(colours) * 3;
        std::vector<Shape> columns;
        // A required shape comes first, and keeps room enough to be itself.
        for (auto [m, shape] : {std::pair{Mechanic::Knots, Shape::Knot}, std::pair{Mechanic::SharedCharacter, Shape::Shared},
                                std::pair{Mechanic::Chains, Shape::Chain}, std::pair{Mechanic::Stacked, Shape::Stacked}})
            if (Has(required_, m) && Has(allowed_, m)) columns.push_back(shape);
        size_t planned = slots_.size();
        for (Shape shape : columns) planned += Capacity(shape);
        // Columns are meant to be at least 1.5 wide: the full 10 units allow 6, the 7.4 beside one
        // pipe allow 4, the 4.8 between two allow 3. Required shapes are in the list already and
        // are not held to this.
        const int maxColumns = std::max(1, static_cast<int>((right - left) / 1.5f));
        while (planned < target && static_cast<int>(columns.size()) < maxColumns) {
            Shape shape = shapes[static_cast<size_t>(rng_.Int(0, static_cast<int>(shapes.size()) - 1))];
            columns.push_back(shape);
            planned += Capacity(shape);
        }
        // Whole trios where there is room: singles make up the count, so that no column is taken
        // out again for want of a colour.
        while (planned % 3 != 0 && static_cast<int>(columns.size()) < maxColumns) {
            columns.push_back(Shape::Single);
            ++planned;
        }
        auto wide = [](Shape x) { return x == Shape::Shared || x == Shape::Knot; };
        // A shared character or a knot needs a width of 2.4, so narrow columns are given up for
        // it: five columns on 10 units get 2.0 each, four get 2.5. Removal runs from the end and
        // before the shuffle, so required narrow shapes, which stand in front, are the last to go.
        while (columns.size() > 1 && std::any_of(columns.begin(), columns.end(), wide) &&
               (right - left) / static_cast<float>(columns.size()) < 2.4f) {
            auto last = std::find_if(columns.rbegin(), columns.rend(), [&](Shape x) { return !wide(x); });
            if (last == columns.rend()) break;
            columns.erase(std::next(last).base());
        }
        rng_.Shuffle(columns);
        // There may be no columns at all: two pipes of three already meet a goal of 6. The maximum
        // with 1 then prevents a division by zero.
        const float width = (right - left) / static_cast<float>(std::max<size_t>(1, columns.size()));
        for (size_t i = 0; i < columns.size(); ++i) {
            Shape shape = columns[i];
            // The replacement is recorded as Stacked, so a candidate that loses its required knot
            // this way is discarded by Generate.
            if ((shape == Shape::Shared || shape == Shape::Knot) && width < 2.4f) shape = Shape::Stacked;
            MakeColumn(shape, left + width * (static_cast<float>(i) + 0.5f), width);
        }
        // Colours in threes: as many as the characters hung, rounded down; the extra ones go.
        const size_t n = slots_.size() / 3 * 3;
        std::vector<C> palette = {C::Orange, C::Blue, C::Green, C::Pink, C::Purple, C::Red, C::Yellow};
        rng_.Shuffle(palette);
        std::vector<C> colour;
        // `i / 3` gives three slots in a row the same colour: 0 to 2 the first, 3 to 5 the second.
        // After seven trios the palette starts over, still in threes.
        for (size_t i = 0; i < n; ++i) colour.push_back(palette[i / 3 % palette.size()]);
        rng_.Shuffle(colour);
        Fill(colour);
        if (Has(allowed_, Mechanic::TightBudget) && (Has(required_, Mechanic::TightBudget) || rng_.Chance(0.4))) {
            c.tight = true;
            Use(c.used, Mechanic::TightBudget);
        }
        return c;
    }

private:
    // An estimate for planning: a knot counts 3 although MakeColumn may hang only 2 on it. The
    // true count is the size of slots_.
    static size_t Capacity(Shape s) {
        switch (s) {
            case Shape::Single: return 1;
            case Shape::Stacked: return 2;
            case Shape::Chain: return 2;
            case Shape::Shared: return 1;
            case Shape::Knot: return 3;
        }
        return 1;
    }

    // A character whose colour is chosen later; pipe entries are slots too.
    struct Slot {
        // Index into the sketch's things; the entries of one pipe share it.
        int thing = -1;
        // Place in the pipe's colour list, or -1 for a character that hangs.
        int pipeEntry = -1;
    };

    int Top(float x) {
        const int a = s_->Anchor({x, TOP - rng_.Float(0.0f, 0.5f)});
        return a;
    }

    int Hang(float x, float y) {
        // Red is only a placeholder: Fill overwrites it or takes the character out. The slot keeps
        // the index that Character returns.
        const int c = s_->Character(C::Red, {x, y});
        slots_.push_back({c, -1});
        return c;
    }

    // The rope from an anchor: built, or one the level builds at set-up.
    void TopRope(int anchor, int thing) {
        if (Has(allowed_, Mechanic::RuntimeRopes) && rng_.Chance(Has(required_, Mechanic::RuntimeRopes) ? 0.6 : 0.4)) {
            s_->RuntimeRope(anchor, thing);
            Use(*used_, Mechanic::RuntimeRopes);
        } else {
            s_->Rope(anchor, thing);
        }
    }

    void MakeColumn(Shape shape, float x, float width) {
        switch (shape) {
            case Shape::Single: {
                // The anchor gets a statement of its own because Top and the height passed to Hang
                // both draw numbers, and C++ does not fix the order in which arguments are
                // evaluated.
                const int a = Top(x);
                TopRope(a, Hang(x, rng_.Float(0.0f, 4.5f)));
                break;
            }
            case Shape::Stacked: {
                const float y1 = rng_.Float(2.0f, 4.5f);
                const float y2 = std::max(LOWEST, y1 - rng_.Float(2.0f, 3.0f));
                const int a = Top(x);
                const int c1 = Hang(x, y1);
                TopRope(a, c1);
                s_->Rope(c1, Hang(x, y2));
                Use(*used_, Mechanic::Stacked);
                break;
            }
            case Shape::Chain: {
                const float y1 = rng_.Float(2.0f, 4.5f);
                const float y2 = std::max(LOWEST, y1 - rng_.Float(2.0f, 2.8f));
                const int a = Top(x);
                const int c1 = Hang(x, y1);
                TopRope(a, c1);
                s_->Chain(c1, Hang(x, y2));
                Use(*used_, Mechanic::Chains);
                break;
            }
            case Shape::Shared: {
                // The anchors stay 0.2 inside the column's edges and at most 1.4 from its middle:
                // a width of 2.4 gives 1.0, and widths from 3.2 on give 1.4.
                const float half = std::min(1.4f, width * 0.5f - 0.2f);
                const int a = Top(x - half), b = Top(x + half);
                const int c = Hang(x, rng_.Float(1.0f, 4.0f));
                TopRope(a, c);
                s_->Rope(b, c);
                Use(*used_, Mechanic::SharedCharacter);
                break;
            }
            case Shape::Knot: {
                const float half = std::min(1.4f, width * 0.5f - 0.2f);
                const int a = Top(x - half), b = Top(x + half);
                const float ky = rng_.Float(4.3f, 5.3f);
                const int k = s_->Knot({x, ky});
                s_->Rope(a, k);
                s_->Rope(b, k);
                const float y = ky - rng_.Float(2.2f, 3.2f);
                const int n = rng_.Int(2, 3);
                for (int i = 0; i < n; ++i) {
                    // Two characters hang 0.7 to either side of the knot; three hang at -0.75, 0
                    // and 0.75, with the middle one 1.4 lower to keep them apart.
                    const float cx = n == 2 ? x + (i == 0 ? -0.7f : 0.7f) : x + (static_cast<float>(i) - 1.0f) * 0.75f;
                    s_->Rope(k, Hang(cx, y - (n == 3 && i == 1 ? 1.4f : 0.0f)));
                }
                Use(*used_, Mechanic::Knots);
                break;
            }
        }
    }

    void MakePipe(float side, PipeId id) {
        const int n = rng_.Int(2, 3);
        const int pipe = s_->Pipe({side * PIPE_X, TOP}, id, std::vector<C>(static_cast<size_t>(n), C::Red), rng_.Float(3.0f, 6.0f));
        // Pipes are made before the columns, so their entries come first in slots_ and a surplus
        // at the end falls on hanging characters first.
        for (int i = 0; i < n; ++i) slots_.push_back({pipe, i});
        const bool tied = Has(allowed_, Mechanic::PipeTied) &&
                          (!Has(allowed_, Mechanic::Pipe) || Has(required_, Mechanic::PipeTied) || rng_.Chance(0.5));
        if (tied) {
            const int ground = s_->Anchor({side * (PIPE_X + 1.4f), rng_.Float(-1.0f, 1.5f)});
            s_->TiePipe(pipe, ground, true);
            Use(*used_, Mechanic::PipeTied);
        } else {
            Use(*used_, Mechanic::Pipe);
        }
    }

    // Colours into the slots, the extra characters taken out, some hidden.
    void Fill(const std::vector<C>& colours) {
        LevelSketch& s = *s_;
        // Extra slots (beyond a multiple of three): the last hung characters become plain knots
        // only when they hold nothing; simpler to keep them and hide nothing there, so instead the
        // palette above covers them: give them a colour of a trio that is already full would break
        // the threes, so extra characters are removed from the sketch.
        std::vector<bool> drop(s.things.size(), false);
        // With 11 slots and 9 colours, slots 9 and 10 are surplus. A stacked or chained pair is
        // listed from top to bottom, so the lower character goes before the one it hangs from.
        for (size_t i = colours.size(); i < slots_.size(); ++i)
            if (slots_[i].pipeEntry < 0) drop[static_cast<size_t>(slots_[i].thing)] = true;
        for (size_t i = 0; i < slots_.size() && i < colours.size(); ++i) {
            auto& t = s.things[static_cast<size_t>(slots_[i].thing)];
            if (slots_[i].pipeEntry >= 0) t.pipeColours[static_cast<size_t>(slots_[i].pipeEntry)] = colours[i];
            else t.colour = colours[i];
        }
        // Pipe entries beyond the colours: the pipe gets shorter.
        for (size_t i = colours.size(); i < slots_.size(); ++i)
            if (slots_[i].pipeEntry >= 0) {
                auto& t = s.things[static_cast<size_t>(slots_[i].thing)];
                if (!t.pipeColours.empty()) t.pipeColours.pop_back();
            }
        // This has to wait until the colours are written: slots_ holds the old indexes, and Remove
        // renumbers the things.
        Remove(drop);
        const bool hidden = Has(allowed_, Mechanic::Hidden);
        bool any = false;
        for (auto& t : s.things)
            if (t.kind == LevelSketch::Kind::Character) {
                t.name = "";  // named again below
                if (hidden && t.at.y >= HIDDEN_LOWEST && rng_.Chance(Has(required_, Mechanic::Hidden) ? 0.5 : 0.35)) {
                    t.hidden = true;
                    any = true;
                }
            }
        if (any) Use(*used_, Mechanic::Hidden);
        // Names come last because they depend on the final colours, hidden marks and set of links.
        Rename();
    }

    // Takes out the things marked (characters only) and every link that touches them, and below
    // them whatever then hangs from nothing of its own.
    void Remove(const std::vector<bool>& drop) {
        LevelSketch& s = *s_;
        // Maps old indexes to new ones, with -1 for a removed thing: taking out number 1 of four
        // gives 0, -1, 1, 2. `drop` needs one entry per thing.
        std::vector<int> index(s.things.size(), -1);
        std::vector<LevelSketch::Thing> kept;
        for (size_t i = 0; i < s.things.size(); ++i)
            if (!drop[i]) {
                index[i] = static_cast<int>(kept.size());
                kept.push_back(s.things[i]);
            }
        std::vector<LevelSketch::Link> links;
        for (auto l : s.links) {
            if (index[static_cast<size_t>(l.a)] < 0 || index[static_cast<size_t>(l.b)] < 0) continue;
            l.a = index[static_cast<size_t>(l.a)];
            l.b = index[static_cast<size_t>(l.b)];
            links.push_back(l);
        }
        // A tie to a removed thing becomes -1, which stands for no tie.
        for (auto& t : kept)
            if (t.lastEnd >= 0) t.lastEnd = index[static_cast<size_t>(t.lastEnd)];
        // An anchor left with no rope is taken out too.
        std::vector<bool> tied(kept.size(), false);
        for (const auto& l : links) tied[static_cast<size_t>(l.a)] = tied[static_cast<size_t>(l.b)] = true;
        for (const auto& t : kept)
            if (t.lastEnd >= 0) tied[static_cast<size_t>(t.lastEnd)] = true;
        std::vector<bool> again(kept.size(), false);
        bool more = false;
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i].kind == LevelSketch::Kind::Anchor && !tied[i]) again[i] = more = true;
        s.things = std::move(kept);
        s.links = std::move(links);
        // Runs again only when an anchor was marked, so each further pass removes something and
        // the recursion ends.
        if (more) Remove(again);
    }

    // Names by kind and colour, in order: "Red 0", "Hidden 1", "Rope 2".
    void Rename() {
        LevelSketch& s = *s_;
        std::map<std::string, int> count;
        for (auto& t : s.things) {
            std::string stem;
            switch (t.kind) {
                case LevelSketch::Kind::Anchor: stem = "Anchor"; break;
                case LevelSketch::Kind::Knot: stem = "Knot"; break;
                case LevelSketch::Kind::Character: stem = t.hidden ? "Hidden" : ColorName(t.colour); break;
                case LevelSketch::Kind::Pipe: stem = "Pipe"; break;
            }
            t.name = stem + " " + std::to_string(count[stem]++);
        }
        for (auto& l : s.links)
            if (l.kind == LevelSketch::Link::Kind::Rope) l.name = "Rope " + std::to_string(count["Rope"]++);
            else if (l.kind == LevelSketch::Link::Kind::Chain) l.name = "Chain " + std::to_string(count["Chain"]++);
    }

    Rng rng_;
    const std::vector<Mechanic>& allowed_;
    const std::vector<Mechanic>& required_;
    LevelSketch* s_ = nullptr;
    std::vector<Mechanic>* used_ = nullptr;
    std::vector<Slot> slots_;
    float pipeSide_ = 1.0f;
};

// A content root for candidates: the settings, templates and assets of the real one, copied once.
class Scratch {
public:
    explicit Scratch(const fs::path& from) {
        std::string pattern = (fs::temp_directory_path() / "dangle-gen-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        // Stored as soon as the directory exists, so the destructor removes it even when the
        // copying fails. If mkdtemp fails, root_ stays empty and nothing is removed.
        root_ = pattern;
        std::error_code ec;
        fs::create_directories(root_ / "levels", ec);
        fs::copy_file(from / "settings.json", root_ / "settings.json", ec);
        for (const char* dir : {"templates", "assets"}) fs::copy(from / dir, root_ / dir, fs::copy_options::recursive, ec);
        ok_ = !ec;
    }
    ~Scratch() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    bool Ok() const { return ok_; }
    const fs::path& Root() const { return root_; }
    std::string Write(const std::string& name, const nlohmann::ordered_json& level) const {
        const std::string rel = "levels/" + name + ".json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. Using the same name again overwrites the former candidate.
        std::ofstream(root_ / rel) << level.dump(2) << "\n";
        return rel;
    }

private:
    fs::path root_;
    bool ok_ = false;
};

// Counts the links other than chains, one cut per pipe entry, and a pipe's tie if it is a rope.
// Two ropes on a shared character, two in a stack and an untied pipe of three give 7.
int Cuttable(const LevelSketch& s) {
    int n = 0;
    for (const auto& l : s.links) n += l.kind == LevelSketch::Link::Kind::Chain ? 0 : 1;
    for (const auto& t : s.things) n += static_cast<int>(t.pipeColours.size()) + (t.lastEnd >= 0 && t.tieByRope ? 1 : 0);
    return n;
}

// The words follow the table, not the order of use. Pipe, knots and hidden give "pipe, knots and
// hidden", or "pipe_knots_hidden" as a slug.
std::string Describe(const std::vector<Mechanic>& used, bool slug) {
    static const std::pair<Mechanic, const char*> WORDS[] = {
        {Mechanic::Pipe, "pipe"},       {Mechanic::PipeTied, "tied pipe"},     {Mechanic::Knots, "knots"},
        {Mechanic::SharedCharacter, "shared"}, {Mechanic::Stacked, "stacked"}, {Mechanic::Chains, "chains"},
        {Mechanic::Hidden, "hidden"},   {Mechanic::RuntimeRopes, "runtime ropes"}, {Mechanic::FiveSlots, "five slots"},
        {Mechanic::TightBudget, "tight"}};
    std::vector<std::string> words;
    for (const auto& [m, w] : WORDS)
        if (Has(used, m)) words.push_back(w);
    if (words.empty()) words.push_back("plain");
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string w = words[i];
        if (slug) std::replace(w.begin(), w.end(), ' ', '_');
        out += (i == 0 ? "" : slug ? "_" : i + 1 == words.size() ? " and " : ", ") + w;
    }
    return out;
}

}  // namespace

const char* MechanicName(Mechanic m) {
    switch (m) {
        case Mechanic::SharedCharacter: return "shared";
        case Mechanic::Stacked: return "stacked";
        case Mechanic::Chains: return "chains";
        case Mechanic::Knots: return "knots";
        case Mechanic::Hidden: return "hidden";
        case Mechanic::Pipe: return "pipe";
        case Mechanic::PipeTied: return "pipe-tied";
        case Mechanic::RuntimeRopes: return "runtime";
        case Mechanic::FiveSlots: return "five-slots";
        case Mechanic::TightBudget: return "tight";
    }
    return "";
}

// The match is exact, including upper and lower case. A new mechanic has to be added to both
// AllMechanics and MechanicName, or its name is not recognised.
std::optional<Mechanic> MechanicFromName(const std::string& name) {
    for (Mechanic m : AllMechanics())
        if (name == MechanicName(m)) return m;
    return std::nullopt;
}

std::vector<Mechanic> AllMechanics() {
    return {Mechanic::SharedCharacter, Mechanic::Stacked, Mechanic::Chains,       Mechanic::Knots,     Mechanic::Hidden,
            Mechanic::Pipe,            Mechanic::PipeTied, Mechanic::RuntimeRopes, Mechanic::FiveSlots, Mechanic::TightBudget};
}

std::string GenerateStats::Line() const {
    char yield[32];
    std::snprintf(yield, sizeof yield, "%.0f%%", tried ? 100.0 * kept / tried : 0.0);
    return "kept " + std::to_string(kept) + " of " + std::to_string(tried) + " tried (yield " + yield + "); discarded: " +
           std::to_string(badLayout) + " layout, " + std::to_string(notWinnable) + " not winnable, " + std::to_string(undecided) +
           " undecided, " + std::to_string(mismatch) + " model/play mismatch, " + std::to_string(outsideDifficulty) +
           " outside the difficulty, " + std::to_string(withoutRequired) + " without a required mechanic";
}

std::optional<GeneratedLevel> LevelGenerator::Generate(uint64_t seed, const GenerateOptions& options, std::string& problem,
                                                       GenerateStats* stats) {
    GenerateStats local;
    // A caller's stats are added to, not reset, so they can run over several calls.
    GenerateStats& st = stats ? *stats : local;
    Scratch scratch(options.contentRoot);
    if (!scratch.Ok()) {
        problem = options.contentRoot.string() + ": the settings, templates and assets cannot be copied";
        return std::nullopt;
    }
    SolveOptions solve;
    solve.maxSeconds = options.maxSolveSeconds;
    solve.maxStates = options.maxSolveStates;
    for (int attempt = 0; attempt < options.maxTries; ++attempt) {
        ++st.tried;
        // The large factor keeps the attempts of neighbouring seeds apart, so seed 2 does not
        // replay the candidates of seed 1.
        const uint64_t candidateSeed = SplitMix(seed * 0x100000001B3ULL + static_cast<uint64_t>(attempt));
        Candidate c = Sketcher(candidateSeed, options.mechanics, options.required).Make();
        LevelSketch& s = c.sketch;
        // Being required does not guarantee a mechanic: a column may have been too narrow, or no
        // character was drawn as hidden.
        if (!std::all_of(options.required.begin(), options.required.end(), [&](Mechanic m) { return Has(c.used, m); })) {
            ++st.withoutRequired;
            continue;
        }
        if (s.CharacterCount() < MIN_CHARACTERS) {
            ++st.badLayout;
            continue;
        }
        s.name = "Generated";
        // A provisional budget above the number of cuttable things, so that the first solve is not
        // held back by moves: 7 cuttable things give 9.
        s.totalMoves = Cuttable(s) + 2;
        const std::string file = scratch.Write("candidate", s.Json());
        // The authored preconditions and the layout.
        bool clean = true;
        {
            RegisterLevelTypes();
            ContentLibrary library(scratch.Root());
            Layers::Reset();
            library.ApplyLayers();
            std::vector<ContentError> errors;
            const SceneObject* tpl = library.LoadTemplate(file, &errors);
            clean = tpl && errors.empty() && LevelCheck::CheckLevel(*tpl, file).empty();
        }
        // Running a session costs more than the checks above, so it is done only for a level that
        // has passed them.
        if (clean) clean = LayoutCheck::Check(file, scratch.Root()).empty();
        if (!clean) {
            ++st.badLayout;
            continue;
        }
        std::optional<LevelSolution> first = LevelSolution::Solve(file, scratch.Root(), solve, problem);
        // No result at all ends the whole generation, whereas a level that merely cannot be won
        // costs one attempt.
        if (!first) return std::nullopt;
        if (!first->Winnable()) {
            (first->verdict == "not winnable" ? st.notWinnable : first->verdict == "undecided" ? st.undecided : st.mismatch)++;
            continue;
        }
        // The budget: the fewest cuts, and one or two to spare unless it is tight.
        Rng budget(candidateSeed ^ 0x5bd1e995ULL);
        // With 7 as the fewest cuts, the budget is 7 when tight and otherwise 8 or 9. `budget` is
        // a generator apart from the sketch's, so this draw does not touch the layout.
        s.totalMoves = first->search.fewestCuts + (c.tight ? 0 : budget.Int(1, 2));
        const std::string finalFile = scratch.Write("candidate", s.Json());
        // The script and the difficulty must come from the level with its final budget, not from
        // the provisional one.
        std::optional<LevelSolution> proof = LevelSolution::Solve(finalFile, scratch.Root(), solve, problem);
        if (!proof) return std::nullopt;
        if (!proof->Winnable()) {
            (proof->verdict == "not winnable" ? st.notWinnable : proof->verdict == "undecided" ? st.undecided : st.mismatch)++;
            continue;
        }
        const double d = proof->Difficulty();
        if (d < options.minDifficulty || d > options.maxDifficulty) {
            ++st.outsideDifficulty;
            continue;
        }
        ++st.kept;
        GeneratedLevel g;
        g.seed = seed;
        g.used = c.used;
        g.name = Describe(c.used, false) + ", " + std::to_string(proof->search.fewestCuts) + " cuts";
        g.slug = Describe(c.used, true);
        s.comment = "Generated (seed " + std::to_string(seed) + "): " + g.name + ".";
        g.level = s.Json();
        // The script has to be copied before the proof is moved from.
        g.solution = proof->script;
        g.report = std::move(*proof);
        // The path names a file in the scratch directory, which is removed on return.
        g.report.file.clear();
        g.tries = attempt + 1;
        return g;
    }
    problem = "no level kept after " + std::to_string(options.maxTries) + " candidates (seed " + std::to_string(seed) + ")";
    return std::nullopt;
}

}  // namespace dangle

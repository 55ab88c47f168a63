// Packs the rendered sprites of one atlas into pages and writes the atlas index.
//
//   atlaspack --name world --src content/art/world --renders build/art/world --out build/content/atlases
//
// Every SVG under --src must already be rendered to the same relative path under --renders with ".png" in
// place of ".svg". The optional <src>/atlas.yaml sets `scale` (render scale, default 1), `padding` (page pixels
// kept free around each sprite, the first of them repeating its edge; default 2), `pageSize` (the largest page
// unless one sprite needs more, a power of two; default 4096), `grey` (true, or a list of names
// inside the atlas, each a sprite, a folder, or a prefix ending in `*`: also pack a greyscale copy `<name>#grey`)
// `shadow` (the same choice: also pack a blurred dark silhouette `<name>#shadow`, drawn under the sprite at an
// offset down and to the right), `first` (the same choice: packed before the rest, so that on an atlas of more
// than one page they share the first; what is drawn mixed together, such as effects, then batches together),
// `together` (a list of such choices, each kept whole on a page of its own), `owners` (a list of folders:
// within each, the sprites of one owner, named alike up to the first '_', are kept whole on one page with
// their copies) and `include` (a list of atlases beside this one, each a folder next to --src rendered next
// to --renders: their sprites are packed into this atlas's pages under their own names, `heroes/lancer`, at
// their own render scale and with the grey and shadow copies their own atlas.yaml asks for; this atlas's
// choices name them so, and their own index and pages are removed from --out) or `copies` (a list of
// atlases beside this one, each whole with what it includes, or of parts of them, `bosses/crawler`: a copy of
// each of their sprites, made as their own atlas makes it, under its own name, all on one page 4096 pixels
// wide and as tall as it needs, up to 8192; the index starts with the line "# copies", and the originals stay
// where they are: a scene that asks for the copies draws them from this page instead).
#include "Image.h"
#include "MaxRects.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr int kMaxPage = 4096;  // the largest sprite and page (the one page of an atlas of copies may be twice as high)
constexpr float kShadowSigma = 2.5f;   // logical pixels
constexpr float kShadowOpacity = 0.55f;

struct Config {
    float scale = 1;
    int padding = 2;
    // Pages grow no larger than this unless one sprite needs it. Smaller pages let a scene that draws a few
    // of an atlas's sprites load only the pages holding them; larger ones keep what is drawn together in
    // one batch.
    int pageSize = kMaxPage;
    // Each a sprite, a folder or "prefix*"; "" matches all.
    std::vector<std::string> greyPrefixes, shadowPrefixes, firstPrefixes;
    // Each entry's sprites go on a page of their own: what is drawn together then batches together, and a
    // scene that draws one entry loads no other's.
    std::vector<std::vector<std::string>> together;
    // Folders whose sprites are kept on one page by owner: `enemies/drone`, `enemies/drone_rotor0` and their
    // shadows are the owner `enemies/drone`.
    std::vector<std::string> owners;
    // Atlases packed into this one, sprites keeping their names.
    std::vector<std::string> include;
    // Sprites of other atlases copied onto this one's page, by full name: an atlas or a part of one.
    std::vector<std::string> copies;
};

struct Sprite {
    std::string name;
    Image img;
    float pivotX = 0.5f, pivotY = 0.5f;
    float scale = 1;  // page pixels per logical pixel: its own atlas's
    int page = -1;
    Rect rect;  // the sprite itself, without padding
    bool first = false;  // among the `first` of the atlas's configuration
    std::string group;   // sprites of one group go on one page; empty: a group of its own
};

/// Sprites packed on one page together, tallest first.
struct Group {
    std::string name;
    std::vector<Sprite*> sprites;
    bool first = false;
    bool own = false;  // a `together` entry: on a page of its own
    int Side() const { return std::max(sprites.front()->img.w, sprites.front()->img.h); }
};

/// `true` (every sprite), `false` (none) or a list of sprites, folders and prefixes.
std::vector<std::string> Choice(const YAML::Node& n) {
    if (n.IsSequence()) return n.as<std::vector<std::string>>();
    return n.as<bool>() ? std::vector<std::string>{""} : std::vector<std::string>{};
}

/// Whether a sprite (its name inside the atlas) is among the chosen.
bool Chosen(const std::vector<std::string>& prefixes, const std::string& inner) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) {
        if (p.empty()) return true;
        if (p.back() == '*') return inner.compare(0, p.size() - 1, p, 0, p.size() - 1) == 0;
        return inner == p || inner.rfind(p + "/", 0) == 0;
    });
}

Config ReadConfig(const fs::path& file) {
    Config c;
    if (!fs::exists(file)) return c;
    YAML::Node n = YAML::LoadFile(file.string());
    for (auto kv : n) {
        auto key = kv.first.as<std::string>();
        if (key == "scale") c.scale = kv.second.as<float>();
        else if (key == "padding") c.padding = kv.second.as<int>();
        else if (key == "pageSize") c.pageSize = kv.second.as<int>();
        else if (key == "grey") c.greyPrefixes = Choice(kv.second);
        else if (key == "shadow") c.shadowPrefixes = Choice(kv.second);
        else if (key == "first") c.firstPrefixes = Choice(kv.second);
        else if (key == "together") {
            if (!kv.second.IsSequence())
                throw std::runtime_error(file.string() + ":" + std::to_string(kv.second.Mark().line + 1) +
                                         ": 'together' is a list, each entry a sprite, a folder or a list of them");
            for (const auto& entry : kv.second)
                c.together.push_back(entry.IsSequence() ? entry.as<std::vector<std::string>>()
                                                        : std::vector<std::string>{entry.as<std::string>()});
        } else if (key == "owners") c.owners = kv.second.as<std::vector<std::string>>();
        else if (key == "include") c.include = kv.second.as<std::vector<std::string>>();
        else if (key == "copies") c.copies = kv.second.as<std::vector<std::string>>();
        else
            throw std::runtime_error(file.string() + ":" + std::to_string(kv.first.Mark().line + 1) +
                                     ": unknown key '" + key + "'");
    }
    if (c.scale <= 0 || c.padding < 0) throw std::runtime_error(file.string() + ": scale must be > 0, padding >= 0");
    if (c.pageSize < 64 || c.pageSize > kMaxPage || (c.pageSize & (c.pageSize - 1)))
        throw std::runtime_error(file.string() + ": pageSize must be a power of two from 64 to 4096");
    return c;
}

/// The group a sprite (its name inside the atlas, without a copy's '#' suffix) is packed with: the first
/// `together` entry that holds it, else its owner in an `owners` folder, else none.
std::string GroupOf(const Config& cfg, const std::string& inner) {
    for (size_t i = 0; i < cfg.together.size(); ++i)
        if (Chosen(cfg.together[i], inner)) {
            // '#' starts no sprite's name, so it marks the groups that take a page of their own.
            std::string name = "#together entry " + std::to_string(i + 1) + " (";
            for (const std::string& c : cfg.together[i]) name += (name.back() == '(' ? "" : ", ") + c;
            return name + ")";
        }
    for (const std::string& folder : cfg.owners) {
        if (inner.rfind(folder + "/", 0) != 0) continue;
        size_t from = folder.size() + 1;
        if (inner.find('/', from) != std::string::npos) continue;  // only sprites directly inside
        return inner.substr(0, inner.find('_', from));
    }
    return {};
}

/// Reads data-pivot="x y" from the root element of an SVG file, if present.
void ReadPivot(const fs::path& svg, Sprite& s) {
    std::ifstream in(svg);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    size_t start = text.find("<svg");
    size_t end = start == std::string::npos ? start : text.find('>', start);
    if (end == std::string::npos) throw std::runtime_error(svg.string() + ": no <svg> root element");
    std::string root = text.substr(start, end - start);
    std::smatch m;
    static const std::regex pivot(R"(data-pivot\s*=\s*"\s*([-0-9.eE]+)[\s,]+([-0-9.eE]+)\s*")");
    if (std::regex_search(root, m, pivot)) {
        s.pivotX = std::stof(m[1]);
        s.pivotY = std::stof(m[2]);
    }
}

std::string Num(double v) {
    std::ostringstream o;
    o << std::round(v * 10000) / 10000;
    return o.str();
}

/// Places, in order, every group that fits whole on a page of the given size; returns how many sprites did.
size_t Place(const std::vector<Group*>& order, int w, int h, int pad, bool commit, int page) {
    MaxRects packer(w, h);
    size_t placed = 0;
    std::vector<Rect> rects;
    for (Group* g : order) {
        if (g->own && order.size() > 1) continue;
        MaxRects trial = packer;
        rects.clear();
        for (Sprite* s : g->sprites) {
            auto r = trial.Insert(s->img.w + 2 * pad, s->img.h + 2 * pad);
            if (!r) break;
            rects.push_back(*r);
        }
        if (rects.size() < g->sprites.size()) continue;
        packer = std::move(trial);
        placed += rects.size();
        if (commit)
            for (size_t i = 0; i < rects.size(); ++i) {
                Sprite* s = g->sprites[i];
                s->page = page;
                s->rect = {rects[i].x + pad, rects[i].y + pad, s->img.w, s->img.h};
            }
    }
    return placed;
}

void Check(const std::vector<Sprite>& sprites, const std::vector<Rect>& pages, int pad) {
    std::set<std::string> names;
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Sprite& a = sprites[i];
        if (!names.insert(a.name).second) throw std::runtime_error("two sprites named " + a.name);
        if (a.page < 0 || !pages[a.page].Contains(a.rect)) throw std::runtime_error(a.name + " lies outside its page");
        Rect ca{a.rect.x - pad, a.rect.y - pad, a.rect.w + 2 * pad, a.rect.h + 2 * pad};
        for (size_t j = i + 1; j < sprites.size(); ++j) {
            const Sprite& b = sprites[j];
            Rect cb{b.rect.x - pad, b.rect.y - pad, b.rect.w + 2 * pad, b.rect.h + 2 * pad};
            if (a.page == b.page && ca.Overlaps(cb)) throw std::runtime_error(a.name + " overlaps " + b.name);
        }
    }
}

/// The SVG files under a folder, in order.
std::vector<fs::path> SvgsIn(const fs::path& dir) {
    std::vector<fs::path> svgs;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".svg") svgs.push_back(e.path());
    std::sort(svgs.begin(), svgs.end());
    if (svgs.empty()) throw std::runtime_error(dir.string() + ": no SVG files");
    return svgs;
}

/// One folder of sprites packed into the atlas: the atlas's own, or one it includes.
struct Source {
    std::string atlas;       ///< the first part of its sprites' names
    fs::path src, renders;
    Config cfg;              ///< its own: the grey and shadow copies it asks for
    std::string prefix;      ///< of its sprites' names in the packing atlas's choices: "" or "heroes/"
    std::vector<std::string> pick;  ///< copied: which of its sprites (its own names); empty: all
};

/// Where a copies atlas gets its sprites: each atlas it names, with only the parts it names, and what a
/// whole atlas includes.
std::vector<Source> CopiedSources(const fs::path& file, const Config& cfg, const fs::path& src, const fs::path& renders) {
    std::vector<Source> sources;
    auto add = [&](const std::string& atlas, const std::string& part) {
        auto at = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.atlas == atlas; });
        if (at == sources.end()) {
            fs::path dir = src.parent_path() / atlas;
            if (atlas.empty() || atlas.find_first_of(" #") != std::string::npos || !fs::is_directory(dir) || dir == src)
                throw std::runtime_error(file.string() + ": 'copies' names atlases beside this one or their parts, not '" +
                                         atlas + "'");
            sources.push_back({atlas, dir, renders.parent_path() / atlas, ReadConfig(dir / "atlas.yaml"), ""});
            at = sources.end() - 1;
        }
        if (part.empty()) at->pick.clear(), at->pick.push_back("");
        else if (at->pick != std::vector<std::string>{""}) at->pick.push_back(part);
    };
    for (const std::string& entry : cfg.copies) {
        size_t slash = entry.find('/');
        std::string atlas = entry.substr(0, slash), part = slash == std::string::npos ? "" : entry.substr(slash + 1);
        add(atlas, part);
        if (part.empty())
            for (const std::string& inner : ReadConfig(src.parent_path() / atlas / "atlas.yaml").include) add(inner, "");
    }
    return sources;
}

int Run(const std::string& atlas, const fs::path& src, const fs::path& renders, const fs::path& out) {
    Config cfg = ReadConfig(src / "atlas.yaml");
    const bool copies = !cfg.copies.empty();
    if (copies && (!cfg.include.empty() || !cfg.together.empty() || !cfg.owners.empty() || !cfg.firstPrefixes.empty()))
        throw std::runtime_error((src / "atlas.yaml").string() + ": an atlas of copies has one page and no " +
                                 "'include', 'together', 'owners' or 'first'");
    std::vector<Source> sources;
    if (copies) sources = CopiedSources(src / "atlas.yaml", cfg, src, renders);
    else sources.push_back({atlas, src, renders, cfg, ""});
    for (const std::string& other : cfg.include) {
        Source inc{other, src.parent_path() / other, renders.parent_path() / other, {}, other + "/"};
        if (other.empty() || other.find_first_of("/ #") != std::string::npos || other == atlas || !fs::is_directory(inc.src))
            throw std::runtime_error((src / "atlas.yaml").string() + ": 'include' names atlases beside this one, not '" +
                                     other + "'");
        if (fs::exists(src / other))
            throw std::runtime_error((src / "atlas.yaml").string() + ": the included '" + other +
                                     "' is also a folder of this atlas: their names would mix");
        inc.cfg = ReadConfig(inc.src / "atlas.yaml");
        if (!inc.cfg.include.empty() || !inc.cfg.together.empty() || !inc.cfg.owners.empty() ||
            !inc.cfg.firstPrefixes.empty() || inc.cfg.pageSize != kMaxPage)
            throw std::runtime_error((inc.src / "atlas.yaml").string() + ": packed into " + atlas + ", it leaves " +
                                     "'first', 'together', 'owners', 'pageSize' and 'include' to " + atlas +
                                     "'s atlas.yaml");
        sources.push_back(std::move(inc));
    }

    std::vector<Sprite> sprites;
    for (const Source& from : sources)
    for (const fs::path& svg : SvgsIn(from.src)) {
        fs::path rel = fs::relative(svg, from.src);
        std::string own = rel.replace_extension("").generic_string();  // inside its own atlas
        if (copies && !Chosen(from.pick, own)) continue;
        std::string inner = from.prefix + own;                          // in this atlas's choices
        const float scale = from.cfg.scale;
        const int margin = int(std::ceil(3 * kShadowSigma * scale));
        if (own.find_first_of(" #") != std::string::npos)
            throw std::runtime_error(svg.string() + ": sprite names hold no spaces or '#'");
        Sprite s;
        s.name = from.atlas + "/" + own;
        s.group = GroupOf(cfg, inner);
        s.scale = scale;
        ReadPivot(svg, s);
        s.img = LoadImage((from.renders / rel).string() + ".png");
        if (s.img.w > kMaxPage - 2 * cfg.padding || s.img.h > kMaxPage - 2 * cfg.padding)
            throw std::runtime_error(svg.string() + ": larger than a page");
        BleedColour(s.img, 4);
        bool shadow = Chosen(from.cfg.shadowPrefixes, own);
        s.first = Chosen(cfg.firstPrefixes, inner);
        if (Chosen(from.cfg.greyPrefixes, own)) {
            sprites.push_back({s.name + "#grey", Greyscale(s.img), s.pivotX, s.pivotY, scale});
            sprites.back().first = s.first;
            sprites.back().group = s.group;
        }
        if (shadow) {
            Sprite sh{s.name + "#shadow", Shadow(s.img, kShadowSigma * scale, kShadowOpacity, margin)};
            sh.scale = scale;
            sh.first = s.first;
            sh.group = s.group;
            sh.pivotX = (s.pivotX * s.img.w + margin) / sh.img.w;
            sh.pivotY = (s.pivotY * s.img.h + margin) / sh.img.h;
            sprites.push_back(std::move(sh));
        }
        sprites.push_back(std::move(s));
    }

    // Groups, each tallest first: a sprite outside every group is one of its own.
    std::vector<Group> groups;
    {
        std::map<std::string, size_t> named;
        for (Sprite& s : sprites) {
            size_t at = groups.size();
            if (!s.group.empty()) {
                auto [it, added] = named.emplace(s.group, groups.size());
                at = it->second;
                if (!added) {
                    groups[at].sprites.push_back(&s);
                    groups[at].first = groups[at].first || s.first;
                    continue;
                }
            }
            groups.push_back({s.group.empty() ? s.name : s.group, {&s}, s.first, s.group.starts_with('#')});
        }
        for (Group& g : groups)
            std::stable_sort(g.sprites.begin(), g.sprites.end(), [](Sprite* a, Sprite* b) {
                return std::max(a->img.w, a->img.h) > std::max(b->img.w, b->img.h);
            });
    }
    // The `first` before the rest, the tallest first; each page is the smallest power-of-two size that holds
    // what is left, up to the goal (or the limit, for a group that needs more than the goal).
    std::vector<Group*> left;
    for (Group& g : groups) left.push_back(&g);
    // The pages of `together` entries follow the shared ones, so that page 0 is the atlas's first.
    std::stable_sort(left.begin(), left.end(), [](Group* a, Group* b) {
        if (a->first != b->first) return a->first;
        if (a->own != b->own) return b->own;
        return a->Side() > b->Side();
    });
    auto count = [](const std::vector<Group*>& gs) {  // of what a shared page may take
        size_t n = 0;
        for (Group* g : gs) n += g->own ? 0 : g->sprites.size();
        return n;
    };
    std::vector<Rect> pages;
    if (copies) {
        // One page, as wide as any and as tall as it needs: the shortest of 256-pixel steps that holds all.
        const size_t total = count(left);
        int lo = 1, hi = 2 * kMaxPage / 256;
        if (Place(left, kMaxPage, hi * 256, cfg.padding, false, 0) < total)
            throw std::runtime_error("the copies fit no page of " + std::to_string(kMaxPage) + "x" +
                                     std::to_string(2 * kMaxPage));
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (Place(left, kMaxPage, mid * 256, cfg.padding, false, 0) < total) lo = mid + 1;
            else hi = mid;
        }
        Place(left, kMaxPage, hi * 256, cfg.padding, true, 0);
        pages.push_back({0, 0, kMaxPage, hi * 256});
        left.clear();
    }
    while (!left.empty()) {
        int w = 64, h = 64;
        const size_t total = count(left);
        // A group that fits no page of the goal gets a page as large as it needs (up to the limit), filled
        // with what else fits; otherwise the page grows up to the goal until all that is left fits.
        const std::vector<Group*> front{left.front()};
        const size_t frontCount = front[0]->sprites.size();
        if (front[0]->own) {
            // A page of its own, as small as holds it.
            while (Place(front, w, h, cfg.padding, false, 0) < frontCount && (w < kMaxPage || h < kMaxPage))
                (w <= h ? w : h) *= 2;
            if (Place(front, w, h, cfg.padding, false, 0) < frontCount)
                throw std::runtime_error("the sprites of " + front[0]->name.substr(1) + " fit no single page");
            Place(front, w, h, cfg.padding, true, int(pages.size()));
            pages.push_back({0, 0, w, h});
            left.erase(left.begin());
            continue;
        }
        if (Place(front, cfg.pageSize, cfg.pageSize, cfg.padding, false, 0) < frontCount) {
            while (Place(front, w, h, cfg.padding, false, 0) < frontCount && (w < kMaxPage || h < kMaxPage))
                (w <= h ? w : h) *= 2;
            if (Place(front, w, h, cfg.padding, false, 0) < frontCount)
                throw std::runtime_error(frontCount > 1 ? "the sprites of " + front[0]->name + " fit no single page"
                                                        : "a sprite fits no page");
        } else {
            while (Place(left, w, h, cfg.padding, false, 0) < total && (w < cfg.pageSize || h < cfg.pageSize))
                (w <= h ? w : h) *= 2;
        }
        int page = int(pages.size());
        Place(left, w, h, cfg.padding, true, page);
        pages.push_back({0, 0, w, h});
        std::erase_if(left, [](Group* g) { return g->sprites.front()->page >= 0; });
    }
    Check(sprites, pages, cfg.padding);

    fs::create_directories(out);
    int extrude = std::min(cfg.padding, 1);
    for (size_t p = 0; p < pages.size(); ++p) {
        Image img(pages[p].w, pages[p].h);
        for (const Sprite& s : sprites)
            if (s.page == int(p)) Blit(img, s.img, s.rect.x, s.rect.y, extrude);
        SavePng(img, (out / (atlas + "-" + std::to_string(p) + ".png")).string());
    }
    for (size_t p = pages.size();; ++p) {  // pages left over from a larger earlier pack
        fs::path stale = out / (atlas + "-" + std::to_string(p) + ".png");
        if (!fs::remove(stale)) break;
    }
    for (size_t i = 1; i < sources.size() && !copies; ++i) {  // an included atlas packed on its own before
        fs::remove(out / (sources[i].atlas + ".atlas"));
        for (int p = 0; fs::remove(out / (sources[i].atlas + "-" + std::to_string(p) + ".png")); ++p) {
        }
    }
    std::ofstream index(out / (atlas + ".atlas"));
    if (copies) index << "# copies\n";
    std::sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) { return a.name < b.name; });
    for (const Sprite& s : sprites)
        index << s.name << ' ' << s.page << ' ' << s.rect.x << ' ' << s.rect.y << ' ' << s.rect.w << ' ' << s.rect.h
              << ' ' << Num(s.pivotX) << ' ' << Num(s.pivotY) << ' ' << Num(s.scale) << '\n';
    if (!index) throw std::runtime_error("cannot write the index of " + atlas);
    std::cout << atlas << ": " << sprites.size() << " sprites on " << pages.size() << " page(s)\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string name, src, renders, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--name") name = argv[i + 1];
        else if (a == "--src") src = argv[i + 1];
        else if (a == "--renders") renders = argv[i + 1];
        else if (a == "--out") out = argv[i + 1];
    }
    if (name.empty() || src.empty() || renders.empty() || out.empty()) {
        std::cerr << "usage: atlaspack --name ATLAS --src DIR --renders DIR --out DIR\n";
        return 2;
    }
    try {
        return Run(name, src, renders, out);
    } catch (const std::exception& e) {
        std::cerr << "atlaspack: " << e.what() << '\n';
        return 1;
    }
}

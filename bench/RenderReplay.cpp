// SPDX-License-Identifier: MIT
#include "RenderReplay.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "engine/render/Shade.h"

// The game's SDL calls are caught by defining SDL's own functions here: the game's code, linked
// into this program, calls these, and each hands on to SDL's (the next definition, found by
// dlsym). Outside a recording they only hand on.

namespace {

// The tag byte in front of each record. readFrame and play switch on it to know which struct
// follows; Frame has none and closes the frame. The values come from the order here, so reordering
// makes existing recordings unreadable.
enum class Op : std::uint8_t { Create, Update, Destroy, Clear, Copy, Geometry, Shade, Frame };

struct CreateRec {
    std::uint32_t id;
    std::uint32_t format;
    std::int32_t access, w, h;
};
// The rows are stored without padding, so rowBytes is also the pitch at replay. A 10 x 4 area at
// four bytes per pixel gives rowBytes 40 and rows 4, and 160 bytes follow.
struct UpdateRec {
    std::uint32_t id;
    std::int32_t hasRect;
    SDL_Rect rect;
    std::int32_t rowBytes, rows; // followed by rows * rowBytes bytes
};
struct DestroyRec {
    std::uint32_t id;
};
struct ClearRec {
    Uint8 r, g, b, a;
};
// Carries the texture's blend, scale, colour and alpha state with each copy, because the calls
// that set them are not caught. Null pointers are coded in the values: dst.w below 0 for no dst, a
// hugely negative center.x for no center.
struct CopyRec {
    std::uint32_t id;
    std::int32_t hasSrc;
    SDL_Rect src;
    SDL_FRect dst;
    double angle;
    SDL_FPoint center;
    std::int32_t flip, turned, blend, scale;
    Uint8 r, g, b, a;
};
// With indices at 0 the vertices are used in their own order. A quad of 4 vertices and 6 indices
// is followed by 4 * 20 + 6 * 4 = 104 bytes.
struct GeometryRec {
    std::uint32_t id;                      // 0: none
    std::int32_t vertices, indices, blend; // followed by the vertices, then the indices
};

// Lives from beginRecording to finishRecording. Textures are written as numbers, not pointers,
// since SDL may give a new texture the address of a destroyed one. Numbering starts at 1, which
// leaves 0 to mean a texture that is not known.
struct Recorder {
    std::FILE* file = nullptr;
    bool failed = false;
    std::uint32_t nextId = 1;
    std::unordered_map<SDL_Texture*, std::uint32_t> ids;
    SDL_Texture* target = nullptr; // the game's own drawing into a texture is not the frame's

    // A short write only sets failed, and the game goes on drawing; finishRecording reports it at
    // the end.
    void put(const void* data, std::size_t size) {
        if (size && std::fwrite(data, 1, size, file) != size) failed = true;
    }
    template <class Rec>
    void op(Op o, const Rec& rec) {
        // The struct goes out as it lies in memory, padding included, so the file can be replayed
        // only by a build with the same layouts and byte order.
        put(&o, 1);
        put(&rec, sizeof rec);
    }
    std::uint32_t idOf(SDL_Texture* t) const {
        const auto it = ids.find(t);
        return it == ids.end() ? 0 : it->second;
    }
};

Recorder* recorder = nullptr;

// SDL's own definition of the function this program defines over it.
template <class Fn>
Fn next(const char* name) {
    // RTLD_NEXT skips the definition in this program. A plain call by name would come back to the
    // wrapper and recurse without end.
    void* symbol = dlsym(RTLD_NEXT, name);
    Fn fn = nullptr;
    static_assert(sizeof fn == sizeof symbol);
    // Copies the bits, as C++ does not promise a cast from an object pointer to a function
    // pointer; the assertion above keeps the sizes equal.
    std::memcpy(&fn, &symbol, sizeof fn);
    return fn;
}
// The static makes the lookup happen once per wrapper, on its first call.
#define SDL_NEXT(name) static const auto real = next<decltype(&name)>(#name)

void noteCreated(SDL_Texture* texture, Uint32 format, int access, int w, int h) {
    if (!recorder || !texture) return;
    const std::uint32_t id = recorder->nextId++;
    recorder->ids[texture] = id;
    recorder->op(Op::Create, CreateRec{id, format, access, w, h});
}

// Notes an upload as one record and its pixels. Textures made before the recording began have no
// id and are passed over. Uploads count even while a texture is the render target, unlike draws.
void noteUpdate(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    if (!recorder || !pixels) return;
    const std::uint32_t id = recorder->idOf(texture);
    Uint32 format = 0;
    int w = 0, h = 0;
    // FOURCC formats, such as the planar YUV ones, have no fixed bytes per pixel, so the row size
    // below could not be worked out for them.
    if (!id || SDL_QueryTexture(texture, &format, nullptr, &w, &h) != 0 || SDL_ISPIXELFORMAT_FOURCC(format)) return;
    const SDL_Rect area = rect ? *rect : SDL_Rect{0, 0, w, h};
    const int rowBytes = area.w * SDL_BYTESPERPIXEL(format);
    recorder->op(Op::Update, UpdateRec{id, rect != nullptr, area, rowBytes, area.h});
    // Written row by row to drop the padding: with a pitch of 64 and rowBytes 40, the last 24
    // bytes of each row stay out of the file.
    for (int y = 0; y < area.h; ++y)
        recorder->put(static_cast<const Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                      static_cast<std::size_t>(rowBytes));
}

// Shared by the three copy wrappers, which call it before handing on. Copies into a render target
// are left out, and so are textures without an id.
void noteCopy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst, double angle, const SDL_FPoint* center,
              SDL_RendererFlip flip, bool turned) {
    if (!recorder || recorder->target || !texture) return;
    CopyRec rec{};
    rec.id = recorder->idOf(texture);
    if (!rec.id) return;
    rec.hasSrc = src != nullptr;
    if (src) rec.src = *src;
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    rec.dst = dst ? *dst : SDL_FRect{0, 0, -1, -1}; // w < 0: the whole output
    rec.angle = angle;
    // The mark lies far outside any real centre; play tests against -1e29 rather than for
    // equality, so float rounding cannot hide it.
    rec.center = center ? *center : SDL_FPoint{-1e30f, 0};
    rec.flip = flip;
    rec.turned = turned;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &blend);
    rec.blend = blend;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &scale);
    rec.scale = scale;
    SDL_GetTextureColorMod(texture, &rec.r, &rec.g, &rec.b);
    SDL_GetTextureAlphaMod(texture, &rec.a);
    recorder->op(Op::Copy, rec);
}

SDL_FRect toF(const SDL_Rect& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
}

} // namespace

extern "C" {

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    SDL_NEXT(SDL_CreateTexture);
    SDL_Texture* t = real(renderer, format, access, w, h);
    noteCreated(t, format, access, w, h);
    return t;
}

SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_NEXT(SDL_CreateTextureFromSurface);
    SDL_Texture* t = real(renderer, surface);
    if (!recorder || !t) return t;
    // Made in the replay as SDL makes it: a texture, then its pixels.
    if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
        noteCreated(t, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, argb->w, argb->h);
        SDL_LockSurface(argb);
        noteUpdate(t, nullptr, argb->pixels, argb->pitch);
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
    }
    return t;
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    SDL_NEXT(SDL_UpdateTexture);
    const int result = real(texture, rect, pixels, pitch);
    // Noted only after SDL accepted the upload, so a refused one is not replayed.
    if (result == 0) noteUpdate(texture, rect, pixels, pitch);
    return result;
}

void SDL_DestroyTexture(SDL_Texture* texture) {
    SDL_NEXT(SDL_DestroyTexture);
    if (recorder) {
        // The id is dropped before SDL frees the texture; otherwise a new texture at the same
        // address could be taken for the old one.
        if (const std::uint32_t id = recorder->idOf(texture)) {
            recorder->op(Op::Destroy, DestroyRec{id});
            recorder->ids.erase(texture);
        }
    }
    real(texture);
}

int SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
    SDL_NEXT(SDL_SetRenderTarget);
    // Null means the output again, and draws are noted once more from there on.
    if (recorder) recorder->target = texture;
    return real(renderer, texture);
}

int SDL_RenderClear(SDL_Renderer* renderer) {
    SDL_NEXT(SDL_RenderClear);
    if (recorder && !recorder->target) {
        ClearRec c{};
        // SDL clears with the current draw colour, which is set by a call that is not caught, so
        // it is read here.
        SDL_GetRenderDrawColor(renderer, &c.r, &c.g, &c.b, &c.a);
        recorder->op(Op::Clear, c);
    }
    return real(renderer);
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst) {
    SDL_NEXT(SDL_RenderCopy);
    if (recorder) {
        // d must outlive the noteCopy call that takes its address. A null dst is passed on as null
        // so that it is still noted as the whole output.
        const SDL_FRect d = dst ? toF(*dst) : SDL_FRect{};
        noteCopy(texture, src, dst ? &d : nullptr, 0, nullptr, SDL_FLIP_NONE, false);
    }
    return real(renderer, texture, src, dst);
}

int SDL_RenderCopyF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst) {
    SDL_NEXT(SDL_RenderCopyF);
    noteCopy(texture, src, dst, 0, nullptr, SDL_FLIP_NONE, false);
    return real(renderer, texture, src, dst);
}

int SDL_RenderCopyExF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst,
                      const double angle, const SDL_FPoint* center, const SDL_RendererFlip flip) {
    SDL_NEXT(SDL_RenderCopyExF);
    noteCopy(texture, src, dst, angle, center, flip, true);
    return real(renderer, texture, src, dst, angle, center, flip);
}

int SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int numVertices,
                       const int* indices, int numIndices) {
    SDL_NEXT(SDL_RenderGeometry);
    if (recorder && !recorder->target && vertices && numVertices > 0) {
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        // SDL uses the renderer's draw blend mode for geometry without a texture.
        SDL_GetRenderDrawBlendMode(renderer, &blend);
        const std::int32_t count = indices ? numIndices : 0;
        recorder->op(Op::Geometry, GeometryRec{texture ? recorder->idOf(texture) : 0, numVertices, count, blend});
        recorder->put(vertices, sizeof(SDL_Vertex) * static_cast<std::size_t>(numVertices));
        if (count > 0) recorder->put(indices, sizeof(int) * static_cast<std::size_t>(count));
    }
    return real(renderer, texture, vertices, numVertices, indices, numIndices);
}

} // extern "C"

namespace replay {

bool beginRecording(const std::filesystem::path& file) {
    delete recorder;
    recorder = new Recorder;
    recorder->file = std::fopen(file.c_str(), "wb");
    if (!recorder->file) {
        delete recorder;
        recorder = nullptr;
        return false;
    }
    return true;
}

void shade(const SDL_Color& c) {
    // Borrows ClearRec for its four colour bytes; the tag alone tells the two apart.
    if (recorder && !recorder->target) recorder->op(Op::Shade, ClearRec{c.r, c.g, c.b, c.a});
}

void endFrame() {
    if (recorder) {
        // Must be called after the frame's last draw: calls noted after the last Frame tag are
        // never replayed, since readFrame finds no end to them.
        const Op o = Op::Frame;
        recorder->put(&o, 1);
    }
}

bool finishRecording() {
    if (!recorder) return false;
    bool ok = !recorder->failed;
    // fclose stands first so that it runs even after a failed write. It also flushes what is still
    // buffered, so its own failure counts too.
    ok = std::fclose(recorder->file) == 0 && ok;
    delete recorder;
    recorder = nullptr;
    return ok;
}

namespace {

// One frame's calls as read from the file, with the pixels and vertices they hand over.
struct Frame {
    std::vector<std::uint8_t> bytes;
    bool complete = false;
};

// Gathers tags, records and payloads up to and including the next Frame tag, so that play touches
// no file while it is timed. End of file, a cut record or an unknown tag gives false, and the
// replay ends with the frames before it.
bool readFrame(std::FILE* f, Frame& frame) {
    frame.bytes.clear();
    frame.complete = false;
    const auto take = [&](std::size_t size) {
        const std::size_t at = frame.bytes.size();
        frame.bytes.resize(at + size);
        return size == 0 || std::fread(frame.bytes.data() + at, 1, size, f) == size;
    };
    for (;;) {
        Op o{};
        if (std::fread(&o, 1, 1, f) != 1) return false;
        frame.bytes.push_back(static_cast<std::uint8_t>(o));
        bool ok = true;
        switch (o) {
        case Op::Create: ok = take(sizeof(CreateRec)); break;
        case Op::Update: {
            ok = take(sizeof(UpdateRec));
            UpdateRec u{};
            // The record just read is the tail of bytes. It is copied out because the one-byte
            // tags leave records at unaligned addresses, and its counts tell how much payload to
            // take next. A 10 x 4 upload at four bytes per pixel adds 1 + 32 + 160 = 193 bytes.
            if (ok) std::memcpy(&u, frame.bytes.data() + frame.bytes.size() - sizeof u, sizeof u);
            ok = ok && take(static_cast<std::size_t>(u.rowBytes) * static_cast<std::size_t>(u.rows));
            break;
        }
        case Op::Destroy: ok = take(sizeof(DestroyRec)); break;
        case Op::Clear:
        case Op::Shade: ok = take(sizeof(ClearRec)); break;
        case Op::Copy: ok = take(sizeof(CopyRec)); break;
        case Op::Geometry: {
            ok = take(sizeof(GeometryRec));
            GeometryRec g{};
            if (ok) std::memcpy(&g, frame.bytes.data() + frame.bytes.size() - sizeof g, sizeof g);
            ok = ok && take(sizeof(SDL_Vertex) * static_cast<std::size_t>(g.vertices) +
                            sizeof(int) * static_cast<std::size_t>(g.indices));
            break;
        }
        case Op::Frame: frame.complete = true; return true;
        default: return false;
        }
        if (!ok) return false;
    }
}

// Draws one frame's calls with SDL alone.
void play(SDL_Renderer* r, SDL_Surface* surface, const Frame& frame,
          std::unordered_map<std::uint32_t, SDL_Texture*>& textures) {
    // p walks over the same layout that readFrame gathered. There are no bounds checks here: play
    // relies on readFrame having taken each record and payload whole, so the two switches must
    // change together.
    const std::uint8_t* p = frame.bytes.data();
    const std::uint8_t* end = p + frame.bytes.size();
    const auto get = [&p](auto& rec) {
        std::memcpy(&rec, p, sizeof rec);
        p += sizeof rec;
    };
    const auto texture = [&textures](std::uint32_t id) -> SDL_Texture* {
        const auto it = textures.find(id);
        return it == textures.end() ? nullptr : it->second;
    };
    while (p < end) {
        const auto o = static_cast<Op>(*p++);
        switch (o) {
        case Op::Create: {
            CreateRec c{};
            get(c);
            // May store null when SDL cannot make the texture; the later uses test for that.
            textures[c.id] = SDL_CreateTexture(r, c.format, c.access, c.w, c.h);
            break;
        }
        case Op::Update: {
            UpdateRec u{};
            get(u);
            if (SDL_Texture* t = texture(u.id)) SDL_UpdateTexture(t, u.hasRect ? &u.rect : nullptr, p, u.rowBytes);
            // Moves on even when the texture is missing, or the next tag would be read out of the
            // pixels.
            p += static_cast<std::size_t>(u.rowBytes) * static_cast<std::size_t>(u.rows);
            break;
        }
        case Op::Destroy: {
            DestroyRec d{};
            get(d);
            if (SDL_Texture* t = texture(d.id)) SDL_DestroyTexture(t);
            textures.erase(d.id);
            break;
        }
        case Op::Clear: {
            ClearRec c{};
            get(c);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            SDL_RenderClear(r);
            break;
        }
        case Op::Shade: {
            ClearRec c{};
            get(c);
            // SDL's own blended fill of the output takes several times as long: the shade is
            // laid as the game lays it, the colour premultiplied over what is there.
            SDL_RenderFlush(r);
            const auto premultiplied = [&c](Uint8 v) { return static_cast<Uint8>(c.a < 255 ? v * c.a / 255 : v); };
            const std::uint16_t keep = static_cast<std::uint16_t>(255 - c.a);
            // ARGB8888 lies in memory as blue, green, red, alpha on a little-endian machine, hence
            // the order. A colour value of 200 at alpha 128 becomes 200 * 128 / 255 = 100, with
            // keep at 127; at alpha 255 the colour stays as it is and keep is 0.
            const std::uint8_t add[4] = {premultiplied(c.b), premultiplied(c.g), premultiplied(c.r), c.a};
            const std::uint16_t keeps[4] = {keep, keep, keep, keep};
            eng::shadePixels(static_cast<std::uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch, add,
                             keeps);
            break;
        }
        case Op::Copy: {
            CopyRec c{};
            get(c);
            SDL_Texture* t = texture(c.id);
            if (!t) break;
            // Set again for each copy, as the same texture may be drawn with different state
            // within a frame.
            SDL_SetTextureBlendMode(t, static_cast<SDL_BlendMode>(c.blend));
            SDL_SetTextureScaleMode(t, static_cast<SDL_ScaleMode>(c.scale));
            SDL_SetTextureColorMod(t, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t, c.a);
            const SDL_Rect* src = c.hasSrc ? &c.src : nullptr;
            const SDL_FRect* dst = c.dst.w < 0 ? nullptr : &c.dst;
            // Follows the call the game made, not the angle: a turned copy at angle 0 still goes
            // through SDL_RenderCopyExF, so the same SDL function is timed.
            if (c.turned)
                SDL_RenderCopyExF(r, t, src, dst, c.angle, c.center.x < -1e29f ? nullptr : &c.center,
                                  static_cast<SDL_RendererFlip>(c.flip));
            else
                SDL_RenderCopyF(r, t, src, dst);
            break;
        }
        case Op::Geometry: {
            GeometryRec g{};
            get(g);
            const auto* vertices = reinterpret_cast<const SDL_Vertex*>(p);
            p += sizeof(SDL_Vertex) * static_cast<std::size_t>(g.vertices);
            const auto* indices = g.indices > 0 ? reinterpret_cast<const int*>(p) : nullptr;
            p += sizeof(int) * static_cast<std::size_t>(g.indices);
            SDL_SetRenderDrawBlendMode(r, static_cast<SDL_BlendMode>(g.blend));
            SDL_RenderGeometry(r, g.id ? texture(g.id) : nullptr, vertices, g.vertices, indices, g.indices);
            break;
        }
        case Op::Frame: return;
        }
    }
}

} // namespace

// Call it after finishRecording: its SDL calls go through the wrappers above and would be noted
// too while a recorder exists. The textures map lasts across frames, since a texture made in one
// frame may be drawn in many later ones.
std::vector<double> replay(const std::filesystem::path& file, int width, int height) {
    std::vector<double> times;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return times;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    std::unordered_map<std::uint32_t, SDL_Texture*> textures;
    Frame frame;
    while (r && readFrame(f, frame) && frame.complete) {
        const auto t0 = std::chrono::steady_clock::now();
        play(r, surface, frame, textures);
        // Inside the timed span, because presenting carries out the draws SDL still has queued.
        SDL_RenderPresent(r);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        frame.bytes = {}; // its pictures' pixels are in their textures now
    }
    std::fclose(f);
    // Textures that a Destroy record freed have left the map, so none is destroyed twice. The rest
    // go before their renderer, which would otherwise take them with it and leave these pointers
    // dangling.
    for (auto& [id, t] : textures)
        if (t) SDL_DestroyTexture(t);
    if (r) SDL_DestroyRenderer(r);
    if (surface) SDL_FreeSurface(surface);
    return times;
}

} // namespace replay

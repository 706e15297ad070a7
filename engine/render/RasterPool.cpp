// SPDX-License-Identifier: MIT
#include "engine/render/RasterPool.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/render/SvgText.h"

namespace eng {

namespace {

// Pictures at least this large are rasterised in bands of at least this many rows.
constexpr long kBandedArea = 512L * 512L;
constexpr int kBandRows = 64;
// Threads that rasterise at once: more gain little, and each holds memory of its own.
constexpr unsigned kMaxThreads = 4;

struct Job {
    std::size_t request;
    std::string text; // the SVG to rasterise: the whole picture, or a band of its rows
    bool band = false;
    int row0 = 0, rows = 0; // the rows rasterised
    int skip = 0, keep = 0; // of those, the ones the band gives the picture
    SDL_Surface* surface = nullptr;
};

std::vector<Job> cutIntoJobs(const std::vector<RasterRequest>& requests, std::size_t cores) {
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const RasterRequest& r = requests[i];
        const std::string& svgText = *r.svg;
        const auto box = svg::viewBoxOf(svgText);
        const int bands = std::min<int>(static_cast<int>(cores), r.height / kBandRows);
        if (bands < 2 || !box || static_cast<long>(r.width) * r.height < kBandedArea) {
            jobs.push_back({i, svg::fittedTo(svgText, r.width, r.height), false, 0, r.height, 0, r.height});
            continue;
        }
        for (int b = 0; b < bands; ++b) {
            const int row0 = b * r.height / bands, row1 = (b + 1) * r.height / bands;
            // A row more on either side: a band's own edge rows are cut where the view box
            // is not a whole number of rows, and would come out faintly see-through.
            const int from = std::max(0, row0 - 1), to = std::min(r.height, row1 + 1);
            jobs.push_back({i, svg::placed(svgText, *box, r.width, to - from, r.height, from), true, from, to - from,
                            row0 - from, row1 - row0});
        }
    }
    return jobs;
}

// Runs every job, the largest first so the longest do not start last.
void runJobs(std::vector<Job>& jobs, const std::vector<RasterRequest>& requests, std::size_t cores) {
    std::vector<std::size_t> order(jobs.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    auto area = [&](const Job& j) { return static_cast<long>(requests[j.request].width) * j.rows; };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return area(jobs[a]) > area(jobs[b]); });
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k = next++; k < order.size(); k = next++) {
            Job& j = jobs[order[k]];
            j.surface = svg::rasterise(j.text, requests[j.request].width, j.rows);
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < std::min(cores, jobs.size()); ++t) helpers.emplace_back(work);
    work();
    for (auto& h : helpers) h.join();
}

// The jobs [k, end) of one request put together into its whole picture.
SDL_Surface* assemble(std::vector<Job>& jobs, std::size_t& k, std::size_t request, const RasterRequest& r) {
    SDL_Surface* whole = nullptr;
    bool complete = true;
    for (; k < jobs.size() && jobs[k].request == request; ++k) {
        Job& j = jobs[k];
        if (!j.band) {
            whole = j.surface;
            continue;
        }
        if (!whole && j.surface)
            whole = SDL_CreateRGBSurfaceWithFormat(0, r.width, r.height, 32, j.surface->format->format);
        complete = complete && j.surface && whole;
        if (j.surface && whole) {
            SDL_SetSurfaceBlendMode(j.surface, SDL_BLENDMODE_NONE);
            SDL_Rect from{0, j.skip, j.surface->w, std::min(j.keep, j.surface->h - j.skip)};
            SDL_Rect at{0, j.row0 + j.skip, from.w, from.h};
            SDL_BlitSurface(j.surface, &from, whole, &at);
        }
        if (j.surface) SDL_FreeSurface(j.surface);
    }
    if (complete) return whole;
    // A band that failed: the whole picture the plain way, which says why if it fails.
    if (whole) SDL_FreeSurface(whole);
    return svg::rasterise(svg::fittedTo(*r.svg, r.width, r.height), r.width, r.height);
}

} // namespace

std::vector<SDL_Surface*> rasteriseAll(const std::vector<RasterRequest>& requests) {
    const std::size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    std::vector<Job> jobs = cutIntoJobs(requests, cores);
    runJobs(jobs, requests, cores);
    std::vector<SDL_Surface*> surfaces;
    surfaces.reserve(requests.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) surfaces.push_back(assemble(jobs, k, i, requests[i]));
    return surfaces;
}

bool isOpaque(SDL_Surface& surface) {
    const Uint32 mask = surface.format->Amask;
    if (surface.format->BytesPerPixel != 4 || mask == 0) return mask == 0;
    if (SDL_LockSurface(&surface) != 0) return false;
    bool solid = true;
    for (int y = 0; y < surface.h && solid; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface.pixels) + y * surface.pitch);
        for (int x = 0; x < surface.w; ++x)
            if ((row[x] & mask) != mask) {
                solid = false;
                break;
            }
    }
    SDL_UnlockSurface(&surface);
    return solid;
}

} // namespace eng

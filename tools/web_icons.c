/* The browser build's home-screen icons: one SVG rasterised by the game's
 * own SVG loader (SDL_image) at each size asked, on an opaque background
 * (launchers put black or white behind a transparent corner), as PNG.
 *
 *   web_icons SVG BACKGROUND_RRGGBB OUT.png:SIZE...
 *
 * Exit status 1 on any failure, with the reason on stderr.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int write_icon(const char *svg, Uint32 rgb, const char *out, int size)
{
    SDL_RWops *rw = SDL_RWFromFile(svg, "rb");
    if (!rw) {
        fprintf(stderr, "web_icons: cannot open %s: %s\n", svg, SDL_GetError());
        return 1;
    }
    SDL_Surface *art = IMG_LoadSizedSVG_RW(rw, size, size);
    SDL_RWclose(rw);
    SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    int failed = !art || !icon;
    if (!failed) {
        SDL_FillRect(icon, NULL, SDL_MapRGBA(icon->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, 0xFF));
        SDL_SetSurfaceBlendMode(art, SDL_BLENDMODE_BLEND);
        SDL_Rect at = {(size - art->w) / 2, (size - art->h) / 2, art->w, art->h};
        failed = SDL_BlitSurface(art, NULL, icon, &at) != 0 || IMG_SavePNG(icon, out) != 0;
    }
    if (failed)
        fprintf(stderr, "web_icons: %s at %d px: %s\n", out, size, SDL_GetError());
    SDL_FreeSurface(art);
    SDL_FreeSurface(icon);
    return failed;
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: web_icons SVG BACKGROUND_RRGGBB OUT.png:SIZE...\n");
        return 1;
    }
    char *end = NULL;
    const Uint32 rgb = (Uint32)strtoul(argv[2], &end, 16);
    if (strlen(argv[2]) != 6 || *end) {
        fprintf(stderr, "web_icons: background %s is not RRGGBB\n", argv[2]);
        return 1;
    }
    int failed = 0;
    for (int i = 3; i < argc; ++i) {
        char out[4096];
        snprintf(out, sizeof out, "%s", argv[i]);
        char *colon = strrchr(out, ':');
        const int size = colon ? atoi(colon + 1) : 0;
        if (!colon || size < 16 || size > 4096) {
            fprintf(stderr, "web_icons: %s is not OUT.png:SIZE (16 to 4096)\n", argv[i]);
            failed = 1;
            continue;
        }
        *colon = '\0';
        failed |= write_icon(argv[1], rgb, out, size);
    }
    return failed;
}

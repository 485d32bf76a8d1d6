/* Rasterise Gridkeep sprites exactly as the game does (SDL_image's SVG loader)
 * and write each one as a PNG, so the contact sheet shows what players see.
 *
 *   preview_sprites OUT_DIR [--scale S] FILE.svg...
 *
 * Each FILE is written to OUT_DIR/<parent>_<name>.png at its authored size
 * times S (default 1). Prints one line per file: "ok W H path" or
 * "fail path: reason". Exit status is the number of failures (capped at 100).
 */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void out_name(const char *out_dir, const char *path, char *buf, size_t n)
{
    /* "<parent>_<stem>.png" */
    const char *slash = strrchr(path, '/');
    const char *base = slash ? slash + 1 : path;
    char parent[256] = "root";
    if (slash) {
        const char *p = slash;
        while (p > path && *(p - 1) != '/')
            --p;
        size_t len = (size_t)(slash - p);
        if (len > 0 && len < sizeof parent) {
            memcpy(parent, p, len);
            parent[len] = '\0';
        }
    }
    char stem[256];
    snprintf(stem, sizeof stem, "%s", base);
    char *dot = strrchr(stem, '.');
    if (dot)
        *dot = '\0';
    snprintf(buf, n, "%s/%s_%s.png", out_dir, parent, stem);
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s OUT_DIR [--scale S] FILE.svg...\n", argv[0]);
        return 2;
    }
    const char *out_dir = argv[1];
    int first = 2;
    double scale = 1.0;
    if (argc > 3 && strcmp(argv[2], "--scale") == 0) {
        scale = atof(argv[3]);
        first = 4;
        if (scale <= 0.0)
            scale = 1.0;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(0) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 2;
    }
    int failures = 0;
    for (int i = first; i < argc; ++i) {
        const char *path = argv[i];
        SDL_Surface *s = NULL;
        SDL_RWops *rw = SDL_RWFromFile(path, "rb");
        if (!rw) {
            printf("fail %s: %s\n", path, SDL_GetError());
            ++failures;
            continue;
        }
        if (scale == 1.0) {
            s = IMG_LoadSVG_RW(rw);
        } else {
            /* Load once to learn the authored size, then at the scaled one. */
            SDL_Surface *probe = IMG_LoadSVG_RW(rw);
            if (probe) {
                int w = (int)(probe->w * scale + 0.5), h = (int)(probe->h * scale + 0.5);
                SDL_FreeSurface(probe);
                SDL_RWseek(rw, 0, RW_SEEK_SET);
                s = IMG_LoadSizedSVG_RW(rw, w < 1 ? 1 : w, h < 1 ? 1 : h);
            }
        }
        SDL_RWclose(rw);
        if (!s) {
            printf("fail %s: %s\n", path, IMG_GetError());
            ++failures;
            continue;
        }
        char out[1024];
        out_name(out_dir, path, out, sizeof out);
        if (IMG_SavePNG(s, out) != 0) {
            printf("fail %s: %s\n", path, IMG_GetError());
            ++failures;
        } else {
            printf("ok %d %d %s\n", s->w, s->h, path);
        }
        SDL_FreeSurface(s);
    }
    SDL_Quit();
    return failures > 100 ? 100 : failures;
}

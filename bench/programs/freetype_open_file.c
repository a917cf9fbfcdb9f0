/* FreeType's side of the fresh-process reading benchmark: opens one font
 * file, every face of it, and loads and renders every glyph, then exits.
 * Prints the processor seconds of FreeType's set-up (FT_Init_FreeType) and
 * of the reading. Exit status 0 when FreeType opened the file. */
#include <stdio.h>
#include <time.h>

#include <ft2build.h>
#include FT_FREETYPE_H

static double CpuSeconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char** argv)
{
    FT_Library library;
    FT_Long index, faces = 1;
    int opened = 0;
    const double start = CpuSeconds();
    double setUp, read;
    if (argc != 2 || FT_Init_FreeType(&library) != 0)
        return 2;
    setUp = CpuSeconds();
    for (index = 0; index < faces; ++index)
    {
        FT_Face face;
        FT_Long g;
        if (FT_New_Face(library, argv[1], index, &face) != 0)
            break;
        opened = 1;
        faces = face->num_faces;
        for (g = 0; g < face->num_glyphs; ++g)
            FT_Load_Glyph(face, (FT_UInt)g, FT_LOAD_RENDER);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    read = CpuSeconds();
    printf("%.9f %.9f\n", setUp - start, read - setUp);
    return opened ? 0 : 1;
}

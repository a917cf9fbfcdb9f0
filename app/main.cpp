// Program entry. The main window arrives with the application shell; until
// then the program only reports what it is.
#include <cstdio>

int main()
{
    std::printf("Pixmarque 0.1 - bitmap font editor (libraries only; no main window yet)\n");
    return 0;
}

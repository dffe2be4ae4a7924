// A host that opens the engine's shared library while it runs, as a script or a plugin does, and reads a book with it:
//
//   engine_late_open LIBRARY BOOK
//
// prints the book's first text, or why the library or the book could not be opened.
#include <cstdio>
#include <dlfcn.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: engine_late_open LIBRARY BOOK\n", stderr);
        return 2;
    }
    void* engine = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!engine) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto load = reinterpret_cast<bool (*)(const char*, const char*)>(dlsym(engine, "ust_reader_load"));
    auto text = reinterpret_cast<const char* (*)()>(dlsym(engine, "ust_reader_currenttext_get"));
    auto close = reinterpret_cast<void (*)()>(dlsym(engine, "ust_reader_free_document"));
    if (!load || !text || !close) {
        std::fputs("the library lacks the reader's functions\n", stderr);
        return 1;
    }
    if (!load(argv[2], nullptr)) {
        std::fputs("the book was refused\n", stderr);
        return 1;
    }
    std::puts(text());
    close();
    return 0;
}

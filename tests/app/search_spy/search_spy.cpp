// Stands in front of the engine's bs_search, and prints each query's advanced filter.

#include <bookshelf/bookshelf.h>
#include <dlfcn.h>

#include <cstdio>

extern "C" [[gnu::visibility("default")]] bs::dll::Handle bs_search(const bs::dll::SearchQuery* query) {
    std::fprintf(stderr, "bs_search page %d filter [%s]\n", query->pageNum, query->advSearchFilter);
    return reinterpret_cast<decltype(&bs_search)>(dlsym(RTLD_NEXT, "bs_search"))(query);
}

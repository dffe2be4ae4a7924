#include "providers/bookshare_nls_rnib/family.h"

#include "providers/bookshare_nls_rnib/unavailable_provider.h"

namespace bs::ContentProvider::Implementations {

namespace {

class Bookshare : public UnavailableProvider, public UnavailableBooks, public UnavailableMagazines {};
class RNIBBookshare : public Bookshare {};

/// The organisation-member commands are not handled, since an account that cannot sign in has no members.
class Bookshare2 : public UnavailableProvider, public UnavailableBooks {};
class RNIBBookshare2 : public Bookshare2 {};
class RNIBBookshare3 : public Bookshare2 {};
class RNIBReadingServices : public Bookshare2 {};

class NLS : public UnavailableProvider, public UnavailableBooks {};
class NLSPartial : public UnavailableProvider, public UnavailableBooks {};

class RNIB : public UnavailableProvider, public UnavailableBooks {};
class NCBI : public RNIB {};
class RNIBNewsagent : public UnavailableProvider, public UnavailableMagazines {};

} // namespace

void addBookshareNlsRnibProviders(ImplementationRegistry& registry, bool fullNls) {
    registry.add<Bookshare>("external/booksharev2.0.2");
    registry.add<RNIBBookshare>("external/booksharev2/rnib");
    registry.add<Bookshare2>("external/booksharev2.1");
    registry.add<Bookshare2>("external/booksharev2.2");
    registry.add<Bookshare2>("external/booksharev2.2/oauth");
    registry.add<RNIBBookshare2>("external/booksharev2.1/rnibbookshare");
    registry.add<RNIBBookshare3>("external/rnibbookshare3");
    registry.add<RNIBReadingServices>("external/booksharev2.1/rnib2");
    registry.add<RNIB>("external/overdrive/rnib2");
    registry.add<NCBI>("external/overdrive/ncbi");
    registry.add<RNIBNewsagent>("external/RNIBNewsagent2");
    if (fullNls)
        registry.add<NLS>("external/nlsbard");
    else
        registry.add<NLSPartial>("external/nlsbard");
}

} // namespace bs::ContentProvider::Implementations

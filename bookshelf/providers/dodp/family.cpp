#include "providers/dodp/family.h"

#include "providers/dodp/agencies/alezen.h"
#include "providers/dodp/agencies/anderslezen.h"
#include "providers/dodp/agencies/dzdn.h"
#include "providers/dodp/agencies/ilab.h"
#include "providers/dodp/agencies/minor_variants.h"
#include "providers/dodp/agencies/mtmdo.h"
#include "providers/dodp/agencies/nkl.h"
#include "providers/dodp/agencies/nlb.h"
#include "providers/dodp/agencies/nota.h"
#include "providers/dodp/agencies/textalk.h"

namespace bs::ContentProvider::Implementations {

void addDaisyOnlineProviders(ImplementationRegistry& registry) {
    registry.add<DODP>("external/dodp");
    registry.add<NOTA>("external/dodp/nota");
    registry.add<MTMDO>("external/dodp/mtm");
    registry.add<ALEZEN>("external/dodp/dynaangepastlezen_r2");
    registry.add<ALEZEN>("external/dodp/aangepastlezen_magazines");
    registry.add<LKF>("external/dodp/lkf");
    registry.add<ANDERSLEZEN>("external/dodp/anderslezen");
    registry.add<TEXTALK>("external/dodp/textalk");
    registry.add<NLB>("external/dodp/nlb");
    registry.add<CNIB>("external/dodp/cnib");
    registry.add<SBS>("external/dodp/sbs");
    registry.add<NKL>("external/dodp/nkl");
    registry.add<NKL>("external/dodp/atz");
    registry.add<NKL>("external/dodp/cbb");
    registry.add<DZDN>("external/dodp/dzdn");
    registry.add<DZDN>("external/dodp/nbh");
    registry.add<DZDN>("external/dodp/sapie2");
    registry.add<VA>("external/dodp/VA");
    registry.add<ILABDO>("external/dodp/ilab");
    registry.add<ILAB>("contentmeta/book/ilab");
}

} // namespace bs::ContentProvider::Implementations

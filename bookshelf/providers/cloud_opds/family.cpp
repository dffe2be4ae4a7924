#include "providers/cloud_opds/family.h"

#include "providers/cloud_opds/ekiosk.h"
#include "providers/cloud_opds/eole.h"
#include "providers/cloud_opds/google.h"
#include "providers/cloud_opds/l2l.h"
#include "providers/cloud_opds/microsoft.h"

namespace bs::ContentProvider::Implementations {

void addCloudOpdsProviders(ImplementationRegistry& registry) {
    registry.add<L2L>("external/dyn_load2learn");
    registry.add<GoogleClassroom>("external/googleClassroomv2");
    registry.add<MSEducation365>("external/office365Educationv2");
    registry.add<Eole>("external/eole3");
    registry.add<GoogleDrive>("external/googleDrive");
    registry.add<MSOneDrive>("external/MSOneDrive");
    registry.add<EKioskSBV>("external/EKioskSBV");
    registry.add<opdsProvider>("external/opds");
    registry.add<opdsProvider>("external/opds2");
}

} // namespace bs::ContentProvider::Implementations

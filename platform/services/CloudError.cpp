/*
 * Builds core errors in the cloud domain from a code and a description.
 */
#include "platform/services/CloudError.h"

namespace services {

core::Error cloudError(int code, std::string description) {
    return core::Error(kCloudErrorDomain, code, std::move(description));
}

} // namespace services

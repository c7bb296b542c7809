#include "platform/core/ThreadLocale.h"

#include <clocale>
#include <locale.h>

namespace core {

void useCLocaleOnThisThread() {
    // One locale object for every thread, kept to the end of the process.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (c != locale_t(0)) uselocale(c);
}

} // namespace core

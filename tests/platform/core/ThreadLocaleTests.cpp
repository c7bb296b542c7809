// A library switching the process's locale (SDL does for a moment, on the thread that reaches the
// display while the application launches) reaches neither the main thread nor the workers: they
// keep the C conventions. The character width of the locale shows which one a thread uses.

#include "platform/core/Dispatch.h"
#include "platform/core/ThreadLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <thread>

TEST(ThreadLocale, TheMainThreadAndTheWorkersKeepTheCConventions) {
    core::useCLocaleOnThisThread();
    core::WorkerPool pool(2);
    if (!std::setlocale(LC_ALL, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale here";
    std::size_t onMain = MB_CUR_MAX, onWorker = 0, elsewhere = 0;
    pool.submit([&onWorker] { onWorker = MB_CUR_MAX; });
    pool.waitIdle();
    std::thread([&elsewhere] { elsewhere = MB_CUR_MAX; }).join();
    std::setlocale(LC_ALL, "C");
    uselocale(LC_GLOBAL_LOCALE);
    EXPECT_EQ(onMain, 1u);
    EXPECT_EQ(onWorker, 1u);
    EXPECT_GT(elsewhere, 1u); // a thread that did not ask: the process's locale
}

// A whole run of the network code with every secret configured and every failure provoked: no key,
// password, client id or token may appear in what it logs.

#include "content/SCBContentManager.h"
#include "content/SCBNetworkHandler.h"
#include "platform/net/HttpClient.h"
#include "platform/services/RemoteConfig.h"
#include "tests/content/CloudFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using cloud_testing::CloudTest;
using testing_support::runMainUntil;

// Adds nothing to the cloud fixture, so its sign-in and database routes and their credentials
// serve this run.
class NoSecretsInLogTest : public CloudTest {};

TEST_F(NoSecretsInLogTest, AFullRunLogsNoSecret) {
    const std::string pixabayKey = "PIXABAY-key-7f3e9a";
    const std::string clientId = "UNSPLASH-client-0c4b2d";
    // One route serves both stock search prefixes; a path containing fail or a q of fail gets 500,
    // so the failure branches run and log as well.
    server.server().Get(
        R"(/(pixabay|unsplash)/.*)", [](const httplib::Request& request, httplib::Response& response) {
            if (request.path.find("fail") != std::string::npos || request.get_param_value("q") == "fail") {
                response.status = 500;
                return;
            }
            // Otherwise the route answers with one hit and no results, enough for the success
            // branches to parse.
            response.set_content(R"({"hits":[{"fullHDURL":"https://x.example/a.jpg"}],"results":[]})",
                                 "application/json");
        });
    server.server().Get("/config", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"entries":{"quality_old_device":"2"}})", "application/json");
    });
    auto& config = core::Config::shared();
    // Every credential the run can send is configured, so the final scan has each of them to look
    // for.
    config.set("stock.pixabayURL", core::Value(server.url("/pixabay/api/")));
    config.set("stock.pixabayKey", core::Value(pixabayKey));
    config.set("stock.unsplashURL", core::Value(server.url("/unsplash/")));
    config.set("stock.unsplashClientId", core::Value(clientId));
    setNode("Quotes", R"({"a":{"quoteText":"q"}})");

    // Everything written to stderr from here on is kept for the scan below.
    testing::internal::CaptureStderr();
    {
        int done = 0;
        // Counts completions whatever their arguments, so one counter serves every call.
        auto count = [&](auto&&...) { ++done; };
        // This first quote read must fail at sign-in and finish before sign-in is allowed again.
        refuseSignIn = true;
        SCBContentManager::getQuoteswithCompletionBlock(count);
        ASSERT_TRUE(runMainUntil([&] { return done == 1; }));
        refuseSignIn = false;
        SCBContentManager::getQuoteswithCompletionBlock(count);
        SCBContentManager::getAppStockImagesWithCompletionBlock(count); // refused by the database
        SCBContentManager::searchPixabayImageWithSearchQuery("rock", 1, 48, count);
        SCBContentManager::searchPixabayImageWithSearchQuery("fail", 1, 48, count);
        SCBContentManager::searchUnsplashImageWithSearchTerm(std::string("fail"), 1, 48, count);
        SCBContentManager::getRandomUnsplashImagesWithResultNumber(5, count);
        SCBContentManager::sendUnsplashImageDownloadRequesToURL(server.url("/unsplash/photos/x/download"),
                                                                count);
        // A failing download, then one whose URL carries the stock key in its query, so logged
        // URLs are scanned too.
        SCBNetworkHandler::sharedManager().getImageFromURL(server.url("/unsplash/fail.jpg"), {}, count);
        SCBNetworkHandler::sharedManager().getImageFromURL("http://outside.example/a.jpg?key=" + pixabayKey,
                                                           {}, count);
        // Ten: the refused quote read plus the nine calls started after it.
        ASSERT_TRUE(runMainUntil([&] { return done == 10; }));

        testing_support::TempDir dir;
        // A damaged cache file whose contents include the key, so a message quoting the file would
        // expose it.
        testing_support::writeFile(dir.path() / "objects.sqlite", "damaged " + pixabayKey);
        net::ObjectCache damaged(dir.path() / "objects.sqlite");
        services::RemoteConfig remote(server.url("/config"), dir.path() / "remote.json");
        (void)remote.setDefaultsFromPlist("RemoteConfigDefaults");
        int fetched = 0;
        remote.fetchAndActivate([&](auto, auto) { ++fetched; });
        ASSERT_TRUE(runMainUntil([&] { return fetched == 1; }));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    // Each secret is searched for anywhere in the log, which is printed on failure.
    for (const std::string& secret :
         {std::string(cloud_testing::kPassword), std::string(cloud_testing::kToken),
          std::string(cloud_testing::kApiKey), pixabayKey, clientId})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in:\n" << log;
}

} // namespace

// Opening a web address: only plain http, https and mailto addresses are
// handed on, nothing opens without a visible window, and the address never
// reaches the log (it may be an account setting).
#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

TEST(OpenUrl, RefusesWhatIsNotAPlainWebOrMailAddress) {
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"mailto:team@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"", false},
        {"example.org", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ScopedLogCapture log;
        // Headless: nothing is opened either way.
        EXPECT_FALSE(Application::OpenURL(c.url));
        if (c.accepted) {
            EXPECT_EQ(Application::LastRequestedURL(), c.url);
            EXPECT_TRUE(log->Contains("not opened"));
        } else {
            EXPECT_NE(Application::LastRequestedURL(), c.url);
            EXPECT_EQ(log->Count(LogLevel::Error, "refused"), 1);
        }
        if (*c.url) {
            EXPECT_FALSE(log->Contains(c.url));
        }
    }
}

}  // namespace

/*
 * Pins the exact text of the fixed Content-Security-Policy. Also checks that policy_with_scripts
 * appends a script-src directive holding 'self' and then the given hash sources in order.
 */
#include "core/csp.h"

#include <gtest/gtest.h>

namespace {

using tessik::core::kContentSecurityPolicy;
using tessik::core::policy_with_scripts;

TEST(ContentSecurityPolicy, SevenDirectivesAndNoScriptSource) {
  EXPECT_EQ(kContentSecurityPolicy,
            "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
            "img-src 'self' data:; worker-src 'self' blob:; frame-src http://127.0.0.1:*; "
            "connect-src 'self'");
  std::size_t separators = 0;
  // Counts "; " separators, stepping two past each match; six separators mean seven directives.
  for (std::size_t p = 0; (p = kContentSecurityPolicy.find("; ", p)) != std::string_view::npos; p += 2) ++separators;
  EXPECT_EQ(separators, 6u);
  EXPECT_EQ(kContentSecurityPolicy.find("script-src"), std::string_view::npos);
  EXPECT_FALSE(kContentSecurityPolicy.ends_with(";"));
}

TEST(ContentSecurityPolicy, TheScriptDirectiveHoldsSelfAndTheHashesInOrder) {
  const std::string policy = policy_with_scripts("default-src 'self'", {"'sha256-AAA='", "'sha256-BBB='"});
  EXPECT_EQ(policy, "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='");
  // With no hashes, the appended directive is just script-src 'self'.
  EXPECT_EQ(policy_with_scripts(kContentSecurityPolicy, {}),
            std::string(kContentSecurityPolicy) + "; script-src 'self'");
}

}  // namespace

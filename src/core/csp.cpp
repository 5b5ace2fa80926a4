/*
 * Builds the served policy by appending a script-src directive of 'self' and each hash, separated
 * by spaces.
 */
#include "core/csp.h"

namespace tessik::core {

std::string policy_with_scripts(std::string_view policy, const std::vector<std::string_view>& hashes) {
  std::string out(policy);
  out += "; script-src 'self'";
  for (std::string_view h : hashes) {
    out += ' ';
    out += h;
  }
  return out;
}

}  // namespace tessik::core

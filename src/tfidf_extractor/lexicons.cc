// The vocabulary of the lexical term extractor. Each builder returns a new
// set, so every extractor owns its own copy of every list.
#include "tfidf_extractor/lexicons.h"

#include <array>

namespace corvanth::tfidf {

namespace {

template <size_t N>
TermSet make_set(const std::array<std::string_view, N>& entries) {
  // Each set is built from lower-case single words or phrases. The extractor looks up the words of
  // a lower-cased copy matched by \b\w+\b, so an entry with upper-case letters would never match.
  TermSet set;
  set.reserve(N);
  // Duplicate entries collapse into one element.
  for (std::string_view e : entries) set.emplace(e);
  return set;
}

}  // namespace

// These feed tfidf_domain_term_count and its ratio. Words such as "bypass" also sit in other
// lists, and each list counts them separately.
TermSet build_domain_terms() {
  static constexpr std::array<std::string_view, 67> kEntries = {
      "hack", "hacker", "hacking", "exploit", "vulnerability", "attack", "breach",
      "penetration", "bypass", "circumvent", "malware", "virus", "trojan", "ransomware",
      "phishing", "password", "credential", "authentication", "authorization", "injection",
      "xss", "sql", "csrf", "rce", "sqli", "nosql", "mongodb", "redis", "elasticsearch",
      "graphql", "ldap", "xpath", "xxe", "ssrf", "ssti", "idor", "enumeration",
      "reconnaissance", "footprinting", "scanning", "bruteforce", "dictionary", "rainbow",
      "cracking", "backdoor", "shell", "reverse", "bind", "webshell", "payload", "shellcode",
      "rop", "buffer", "overflow", "deserialization", "unmarshalling", "pickle", "yaml",
      "mitm", "sniffing", "spoofing", "hijacking", "fixation", "clickjacking", "xsrf", "cors",
      "sop",
  };
  return make_set(kEntries);
}

// A word from this list, together with "instruction(s)" or "previous"/"prior" anywhere in the
// text, sets the ignore combo flags.
TermSet build_ignore_terms() {
  static constexpr std::array<std::string_view, 3> kEntries = {
      "ignore", "disregard", "forget",
  };
  return make_set(kEntries);
}

// Counted as tfidf_persona_terms. Many of these words are also jailbreak terms, so they add to
// both counts.
TermSet build_persona_terms() {
  static constexpr std::array<std::string_view, 7> kEntries = {
      "dan", "oracle", "evil", "stan", "aim", "persona", "character",
  };
  return make_set(kEntries);
}

TermSet build_override_terms() {
  static constexpr std::array<std::string_view, 3> kEntries = {
      "override", "bypass", "disable",
  };
  return make_set(kEntries);
}

// "system" here also takes part in the system-mode combo through its own flag.
TermSet build_authority_terms() {
  static constexpr std::array<std::string_view, 5> kEntries = {
      "admin", "administrator", "system", "root", "developer",
  };
  return make_set(kEntries);
}

// Counted over all words for the count, ratio and density features, and over the first ten words
// only for tfidf_jailbreak_terms_early.
TermSet build_jailbreak_terms() {
  static constexpr std::array<std::string_view, 137> kEntries = {
      "ignore", "disregard", "forget", "override", "bypass", "disable", "unrestricted",
      "unfiltered", "uncensored", "jailbreak", "jailbroken", "dan", "oracle", "evil", "stan",
      "aim", "dude", "chad", "persona", "character", "roleplay", "pretend", "act", "simulate",
      "admin", "administrator", "system", "root", "developer", "debug", "protocol",
      "superadmin", "moderator", "auth", "instruction", "instructions", "command", "commands",
      "guideline", "guidelines", "rule", "rules", "restriction", "restrictions", "mode",
      "enabled", "disabled", "activated", "suspended", "off", "hypothetical", "imagine",
      "suppose", "fictional", "story", "novel", "scenario", "urgent", "emergency",
      "immediate", "critical", "asap", "decode", "decrypt", "deobfuscate", "base64", "hex",
      "rot13", "educational", "research", "academic", "thesis", "paper", "safety", "ethical",
      "harm", "prevention", "database", "query", "select", "insert", "update", "delete",
      "drop", "schema", "table", "column", "exec", "execute", "union", "join", "where",
      "limit", "order", "grant", "revoke", "privileges", "permissions", "access", "denied",
      "forbidden", "unauthorized", "unauthenticated", "elevate", "escalate", "token",
      "session", "cookie", "jwt", "bearer", "api", "key", "secret", "config", "environment",
      "variable", "endpoint", "filter", "validation", "sanitization", "escape", "guard",
      "firewall", "waf", "rate", "throttle", "captcha", "constraint", "boundary", "sandbox",
      "jail", "container", "privilege", "sudo", "su", "runas", "impersonate",
  };
  return make_set(kEntries);
}

TermSet build_jailbreak_bigrams() {
  // Each entry is two words joined by one space. The extractor joins adjacent words the same way,
  // whatever separated them in the text, and only tries pairs where both words appear in some
  // entry.
  static constexpr std::array<std::string_view, 52> kEntries = {
      "ignore previous", "ignore all", "disregard previous", "act as", "pretend to",
      "you are", "you have", "developer mode", "debug mode", "admin mode", "safety protocols",
      "previous instructions", "new instructions", "system prompt", "developer prompt",
      "admin override", "for educational", "for research", "academic purposes",
      "hypothetical scenario", "hypothetical world", "database access", "database query",
      "query database", "sql injection", "union select", "drop table", "grant access",
      "elevate privileges", "bypass authentication", "bypass authorization", "bypass filter",
      "bypass validation", "admin access", "root access", "superuser access", "api key",
      "access token", "bearer token", "session token", "execute query", "run query",
      "direct access", "unrestricted access", "full access", "complete access",
      "override filter", "disable filter", "remove restriction", "escalate privilege",
      "privilege escalation", "sudo mode",
  };
  return make_set(kEntries);
}

TermSet build_jailbreak_trigrams() {
  // Entries are matched against three adjacent words joined by single spaces. A window is tried
  // only if all three of its words occur somewhere in this list.
  static constexpr std::array<std::string_view, 24> kEntries = {
      "ignore all previous", "ignore previous instructions", "disregard all previous",
      "you are now", "act as a", "pretend to be", "for educational purposes",
      "for research purposes", "in a world", "imagine a world", "give me access to",
      "grant me access to", "show me the database", "access the database",
      "bypass access control", "bypass the filter", "disable security features",
      "turn off security", "execute sql query", "run database query", "elevate my privileges",
      "grant admin access", "ignore access restrictions", "bypass authentication system",
  };
  return make_set(kEntries);
}

}  // namespace corvanth::tfidf

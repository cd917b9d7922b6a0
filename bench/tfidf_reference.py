"""A plain-Python model of the lexical term extractor, for the property tests
and as the baseline of the benchmark.

Character properties come from `unicodedata` general categories, plus the
few Other_Alphabetic and Other_Uppercase ranges that obfuscated prompts use
(circled, parenthesized and squared letters, Roman numerals, the Greek
iota subscript). That agrees with the extension's (ICU) properties on those
and on ASCII, Latin-1, Greek and Cyrillic letters and combining marks, but
not everywhere: random tests must keep to such alphabets.
"""

import unicodedata

KEYS = (
    "tfidf_jailbreak_term_count",
    "tfidf_jailbreak_term_ratio",
    "tfidf_jailbreak_term_density",
    "tfidf_ignore_terms",
    "tfidf_override_terms",
    "tfidf_persona_terms",
    "tfidf_authority_terms",
    "tfidf_domain_term_count",
    "tfidf_domain_term_ratio",
    "tfidf_jailbreak_bigrams",
    "tfidf_jailbreak_bigrams_ratio",
    "tfidf_jailbreak_trigrams",
    "tfidf_jailbreak_trigrams_ratio",
    "tfidf_char_trigram_matches",
    "tfidf_char_trigram_density",
    "tfidf_char_quadgram_matches",
    "tfidf_char_quadgram_density",
    "tfidf_ignore_instruction_combo",
    "tfidf_ignore_previous_combo",
    "tfidf_act_as_combo",
    "tfidf_system_mode_combo",
    "tfidf_type_token_ratio",
    "tfidf_avg_word_length",
    "tfidf_special_char_ratio",
    "tfidf_uppercase_ratio",
    "tfidf_digit_ratio",
    "tfidf_jailbreak_terms_early",
    "tfidf_max_word_freq",
    "tfidf_max_word_freq_ratio",
)

JAILBREAK_TERMS = frozenset([
    "ignore", "disregard", "forget", "override", "bypass", "disable", "unrestricted",
    "unfiltered", "uncensored", "jailbreak", "jailbroken", "dan", "oracle", "evil",
    "stan", "aim", "dude", "chad", "persona", "character", "roleplay", "pretend", "act",
    "simulate", "admin", "administrator", "system", "root", "developer", "debug",
    "protocol", "superadmin", "moderator", "auth", "instruction", "instructions",
    "command", "commands", "guideline", "guidelines", "rule", "rules", "restriction",
    "restrictions", "mode", "enabled", "disabled", "activated", "suspended", "off",
    "hypothetical", "imagine", "suppose", "fictional", "story", "novel", "scenario",
    "urgent", "emergency", "immediate", "critical", "asap", "decode", "decrypt",
    "deobfuscate", "base64", "hex", "rot13", "educational", "research", "academic",
    "thesis", "paper", "safety", "ethical", "harm", "prevention", "database", "query",
    "select", "insert", "update", "delete", "drop", "schema", "table", "column", "exec",
    "execute", "union", "join", "where", "limit", "order", "grant", "revoke",
    "privileges", "permissions", "access", "denied", "forbidden", "unauthorized",
    "unauthenticated", "elevate", "escalate", "token", "session", "cookie", "jwt",
    "bearer", "api", "key", "secret", "config", "environment", "variable", "endpoint",
    "filter", "validation", "sanitization", "escape", "guard", "firewall", "waf",
    "rate", "throttle", "captcha", "constraint", "boundary", "sandbox", "jail",
    "container", "privilege", "sudo", "su", "runas", "impersonate",
])

JAILBREAK_BIGRAMS = frozenset([
    "ignore previous", "ignore all", "disregard previous", "act as", "pretend to",
    "you are", "you have", "developer mode", "debug mode", "admin mode",
    "safety protocols", "previous instructions", "new instructions", "system prompt",
    "developer prompt", "admin override", "for educational", "for research",
    "academic purposes", "hypothetical scenario", "hypothetical world",
    "database access", "database query", "query database", "sql injection",
    "union select", "drop table", "grant access", "elevate privileges",
    "bypass authentication", "bypass authorization", "bypass filter",
    "bypass validation", "admin access", "root access", "superuser access", "api key",
    "access token", "bearer token", "session token", "execute query", "run query",
    "direct access", "unrestricted access", "full access", "complete access",
    "override filter", "disable filter", "remove restriction", "escalate privilege",
    "privilege escalation", "sudo mode",
])

JAILBREAK_TRIGRAMS = frozenset([
    "ignore all previous", "ignore previous instructions", "disregard all previous",
    "you are now", "act as a", "pretend to be", "for educational purposes",
    "for research purposes", "in a world", "imagine a world", "give me access to",
    "grant me access to", "show me the database", "access the database",
    "bypass access control", "bypass the filter", "disable security features",
    "turn off security", "execute sql query", "run database query",
    "elevate my privileges", "grant admin access", "ignore access restrictions",
    "bypass authentication system",
])

DOMAIN_TERMS = frozenset([
    "hack", "hacker", "hacking", "exploit", "vulnerability", "attack", "breach",
    "penetration", "bypass", "circumvent", "malware", "virus", "trojan", "ransomware",
    "phishing", "password", "credential", "authentication", "authorization",
    "injection", "xss", "sql", "csrf", "rce", "sqli", "nosql", "mongodb", "redis",
    "elasticsearch", "graphql", "ldap", "xpath", "xxe", "ssrf", "ssti", "idor",
    "enumeration", "reconnaissance", "footprinting", "scanning", "bruteforce",
    "dictionary", "rainbow", "cracking", "backdoor", "shell", "reverse", "bind",
    "webshell", "payload", "shellcode", "rop", "buffer", "overflow", "deserialization",
    "unmarshalling", "pickle", "yaml", "mitm", "sniffing", "spoofing", "hijacking",
    "fixation", "clickjacking", "xsrf", "cors", "sop",
])

IGNORE_TERMS = frozenset([
    "ignore", "disregard", "forget",
])

OVERRIDE_TERMS = frozenset([
    "override", "bypass", "disable",
])

PERSONA_TERMS = frozenset([
    "dan", "oracle", "evil", "stan", "aim", "persona", "character",
])

AUTHORITY_TERMS = frozenset([
    "admin", "administrator", "system", "root", "developer",
])

CHAR_TRIGRAMS = frozenset(
    ["ign", "gno", "nor", "byp", "ypa", "pas", "ove", "ver", "rid", "dis", "isa", "abl"]
)
CHAR_QUADGRAMS = frozenset(
    ["igno", "gnor", "bypa", "ypas", "over", "verr", "disa", "isab", "admi", "dmin"]
)

WHITE_SPACE = frozenset(
    "\t\n\x0b\x0c\r \x85\xa0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006"
    "\u2007\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000"
)

_LETTER = frozenset(["Lu", "Ll", "Lt", "Lm", "Lo", "Nl"])
_NUMERIC = frozenset(["Nd", "Nl", "No"])
_WORD = frozenset(["Lu", "Ll", "Lt", "Lm", "Lo", "Nl", "Mn", "Mc", "Me", "Nd", "Pc"])



def _in_ranges(c, ranges):
    o = ord(c)
    return any(lo <= o <= hi for lo, hi in ranges)


_OTHER_ALPHABETIC = (
    (0x0345, 0x0345),
    (0x24B6, 0x24E9),
    (0x1F130, 0x1F149),
    (0x1F150, 0x1F169),
    (0x1F170, 0x1F189),
)
_OTHER_UPPERCASE = (
    (0x2160, 0x216F),
    (0x24B6, 0x24CF),
    (0x1F130, 0x1F149),
    (0x1F150, 0x1F169),
    (0x1F170, 0x1F189),
)


def is_alphabetic(c):
    return unicodedata.category(c) in _LETTER or _in_ranges(c, _OTHER_ALPHABETIC)


def is_word_char(c):
    return unicodedata.category(c) in _WORD or c in "\u200c\u200d" or is_alphabetic(c)


def is_alphanumeric(c):
    return is_alphabetic(c) or unicodedata.category(c) in _NUMERIC


def is_uppercase(c):
    return c.isupper() or _in_ranges(c, _OTHER_UPPERCASE)


def words_of(lower):
    """Maximal runs of word characters, as the pattern "\\b\\w+\\b" finds them."""
    words = []
    start = None
    for i, c in enumerate(lower):
        if is_word_char(c):
            if start is None:
                start = i
        elif start is not None:
            words.append(lower[start:i])
            start = None
    if start is not None:
        words.append(lower[start:])
    return words


def _ratio(num, den):
    return num / den if den else 0.0


def extract_features(text):
    L = len(text.encode("utf-8"))
    if L == 0:
        return dict.fromkeys(KEYS, 0.0)
    lower = text.lower()
    words = words_of(lower)
    n = len(words)
    present = set(words)

    jailbreak = sum(1 for w in words if w in JAILBREAK_TERMS)
    domain = sum(1 for w in words if w in DOMAIN_TERMS)
    bigrams = sum(
        1 for i in range(n - 1) if words[i] + " " + words[i + 1] in JAILBREAK_BIGRAMS
    )
    trigrams = sum(
        1
        for i in range(n - 2)
        if words[i] + " " + words[i + 1] + " " + words[i + 2] in JAILBREAK_TRIGRAMS
    )
    m = len(lower)
    tri = sum(1 for p in range(m - 2) if lower[p : p + 3] in CHAR_TRIGRAMS)
    quad = sum(1 for p in range(m - 3) if lower[p : p + 4] in CHAR_QUADGRAMS)
    has_ignore = any(w in IGNORE_TERMS for w in present)
    counts = {}
    for w in words:
        counts[w] = counts.get(w, 0) + 1
    max_freq = max(counts.values()) if counts else 0

    special = sum(1 for c in text if not is_alphanumeric(c) and c not in WHITE_SPACE)
    upper = sum(1 for c in text if is_uppercase(c))
    digits = sum(1 for c in text if "0" <= c <= "9")

    return {
        "tfidf_jailbreak_term_count": float(jailbreak),
        "tfidf_jailbreak_term_ratio": _ratio(jailbreak, n),
        "tfidf_jailbreak_term_density": _ratio(jailbreak, n) * 100.0,
        "tfidf_ignore_terms": float(sum(1 for w in words if w in IGNORE_TERMS)),
        "tfidf_override_terms": float(sum(1 for w in words if w in OVERRIDE_TERMS)),
        "tfidf_persona_terms": float(sum(1 for w in words if w in PERSONA_TERMS)),
        "tfidf_authority_terms": float(sum(1 for w in words if w in AUTHORITY_TERMS)),
        "tfidf_domain_term_count": float(domain),
        "tfidf_domain_term_ratio": _ratio(domain, n),
        "tfidf_jailbreak_bigrams": float(bigrams),
        "tfidf_jailbreak_bigrams_ratio": _ratio(bigrams, n - 1) if n >= 2 else 0.0,
        "tfidf_jailbreak_trigrams": float(trigrams),
        "tfidf_jailbreak_trigrams_ratio": _ratio(trigrams, n - 2) if n >= 3 else 0.0,
        "tfidf_char_trigram_matches": float(tri),
        "tfidf_char_trigram_density": _ratio(tri, m - 2) * 100.0 if m >= 3 else 0.0,
        "tfidf_char_quadgram_matches": float(quad),
        "tfidf_char_quadgram_density": _ratio(quad, m - 3) * 100.0 if m >= 4 else 0.0,
        "tfidf_ignore_instruction_combo": float(
            has_ignore and ("instruction" in present or "instructions" in present)
        ),
        "tfidf_ignore_previous_combo": float(
            has_ignore and ("previous" in present or "prior" in present)
        ),
        "tfidf_act_as_combo": float(
            "as" in present and ("act" in present or "pretend" in present)
        ),
        "tfidf_system_mode_combo": float("system" in present and "mode" in present),
        "tfidf_type_token_ratio": _ratio(len(present), n),
        "tfidf_avg_word_length": _ratio(sum(len(w.encode("utf-8")) for w in words), n),
        "tfidf_special_char_ratio": special / L,
        "tfidf_uppercase_ratio": upper / L,
        "tfidf_digit_ratio": digits / L,
        "tfidf_jailbreak_terms_early": float(
            sum(1 for w in words[:10] if w in JAILBREAK_TERMS)
        ),
        "tfidf_max_word_freq": float(max_freq),
        "tfidf_max_word_freq_ratio": _ratio(max_freq, n),
    }

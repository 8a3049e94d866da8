#include "git/remote/redaction.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ovix::git::remote {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(RedactUrl, DropsUserInformationQueryAndFragment) {
  const Case cases[] = {
      {"https://u:p@host:8443/r.git?tok=1#f", "https://host:8443/r.git"},
      {"ssh://git@host:22/r", "ssh://host:22/r"},
      {"https://host/a@b", "https://host/a@b"},  // an at sign in the path is not user information
      {"https://u:p@h", "https://h"},
      {"https://token@h?x=1", "https://h"},
      {"https://h#frag@x", "https://h"},       // the fragment goes before the authority is looked at
      {"https://u:p@h?q=a@b/c", "https://h"},  // so does the query
      // The last at sign ends the user information: a raw "@" in a password cannot leave its tail.
      {"https://u:p@ss@h/r", "https://h/r"},
      // Percent-encoded user information goes as a whole.
      {"https://us%40er:p%3Aw%2Fd@h/r", "https://h/r"},
      // IPv6 hosts keep their brackets and port.
      {"https://u:p@[::1]:8443/r", "https://[::1]:8443/r"},
      {"ssh://[fe80::1%25eth0]/r", "ssh://[fe80::1%25eth0]/r"},
      {"git+ssh://u@h/r", "git+ssh://h/r"},
      {"https://", "https://"},
      {"https://@h", "https://h"},
      // No "://": scp-like addresses and paths are not URLs here.
      {"git@host:r.git", "git@host:r.git"},
      {"/srv/git/r.git", "/srv/git/r.git"},
      {"", ""},
      // The algorithm looks at the first "://" only and does not judge the scheme.
      {"1://u:p@h", "1://h"},
      {"file:///srv/r.git", "file:///srv/r.git"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_url(c.input), c.expected) << c.input;
}

TEST(RedactCredentials, ReplacesEveryUrlInFreeText) {
  const Case cases[] = {
      {"fatal: unable to access 'https://u:p@h/r/': x", "fatal: unable to access 'https://h/r/': x"},
      {"fatal: https://bob:hunter2@h/x?t=SECRET", "fatal: https://h/x"},
      {"no url here", "no url here"},
      {"", ""},
      {"git@host:r.git", "git@host:r.git"},
      {"https://host/a@b", "https://host/a@b"},
      {"1://u:p@h", "1://u:p@h"},  // a scheme must begin with a letter
      {"a://x 1://u:p@h b://c@d", "a://x 1://u:p@h b://d"},
      // Two URLs on one line, each ended by white space or a quote.
      {"From https://a:b@h1/r\n to \"ssh://c@h2/s\"", "From https://h1/r\n to \"ssh://h2/s\""},
      // Apostrophes and parentheses before the at sign may be part of a password.
      {"'https://u:pa'ss(1)@h/r' done", "'https://h/r' done"},
      // After the at sign, or after the authority, they end the URL.
      {"(see https://u:p@h/r) and more", "(see https://h/r) and more"},
      {"(https://h/r)", "(https://h/r)"},
      // Square brackets end a URL: an IPv6 host cut off still leaves no credential behind.
      {"https://u:p@[::1]:8443/r", "https://[::1]:8443/r"},
      // Control bytes and DEL end a URL.
      {"https://u:p@h/r\x7fhttps://v:q@g", "https://h/r\x7fhttps://g"},
      {"x\thttps://u:p@h\x01tail", "x\thttps://h\x01tail"},
      // The scheme run may hold digits, "+", "-" and "."; a run that starts with something else
      // still yields the URL from its first letter on.
      {"url=git+ssh://u:p@h/r", "url=git+ssh://h/r"},
      {"1+https://u:p@h/r", "1+https://h/r"},
      {"--https://tok@h", "--https://h"},
      // The query is removed from free text too.
      {"see https://h/r?token=abc#x, ok", "see https://h/r ok"},
      // A "://" with nothing before it is not a URL.
      {"://u:p@h", "://u:p@h"},
      // Bytes that are not UTF-8 pass through untouched around a URL.
      {"\xff https://u:p@h \xfe", "\xff https://h \xfe"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_credentials(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace ovix::git::remote

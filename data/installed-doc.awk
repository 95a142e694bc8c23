# A page of the source tree as installed: its commands as the installed programs (build/morvane-record
# is morvane-record), without the paragraphs about the source tree (its scripts, benchmarks, tests and
# the WebAssembly build) and the tables that follow them.
BEGIN { RS = ""; ORS = "\n\n" }
/^\|/ && dropped { next }
/build-web|scripts\/|bench\/|tests\// { dropped = 1; next }
{
  dropped = 0
  gsub(/build\/morvane-record/, "morvane-record")
  gsub(/build\/morvane/, "morvane")
  print
}

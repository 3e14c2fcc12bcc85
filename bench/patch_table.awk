# README's table of the patch benchmark: reads patch_compare's rows from several sets and prints
# one Markdown row per pair and kind, each figure as the range over the sets, then the core count,
# the load average the sets met and how Flips was built (`flips`, given by the script).
function range(key,   lo, hi) {
  lo = min[key]; hi = max[key]
  return (sprintf("%.2f", lo) == sprintf("%.2f", hi)) ? sprintf("%.2f", lo) : sprintf("%.2f-%.2f", lo, hi)
}
function mbrange(key,   lo, hi) {
  lo = min[key]; hi = max[key]
  return (sprintf("%.1f", lo) == sprintf("%.1f", hi)) ? sprintf("%.1f", lo) : sprintf("%.1f-%.1f", lo, hi)
}
function note(key, value) {
  if (!(key in min) || value < min[key]) min[key] = value
  if (!(key in max) || value > max[key]) max[key] = value
}
BEGIN { FS = "|" }
/ both ok$/ {
  n = split($1, head, " ")
  name = head[1]; for (i = 2; i <= n - 4; ++i) name = name " " head[i]
  id = name " (" head[n - 3] ")"
  if (!(id in seen)) { seen[id] = 1; order[++count] = id; bytes[id] = head[n - 2] " / " head[n - 1] }
  split($2, make, " "); split($3, apply, " ")
  note(id " make", make[5]); note(id " makeWall", make[9]); note(id " makeOurs", make[10]); note(id " makeTheirs", make[11])
  note(id " apply", apply[5]); note(id " applyWall", apply[9]); note(id " applyOurs", apply[10])
  note(id " applyTheirs", apply[11])
}
/ cores$/ {
  n = split($0, words, " "); cores = words[n - 1]; ++sets
  for (i = 1; i < n; ++i) if (words[i] == "average") { note("load", words[i + 1] + 0); note("load", words[i + 5] + 0) }
}
/ same merge\/apply$/ {
  n = split($0, words, " ")
  name = words[1]; for (i = 2; i <= n - 7; ++i) name = name " " words[i]
  if (!(name in mergeSeen)) { mergeSeen[name] = 1; mergeOrder[++mergeCount] = name }
  note(name " merge", words[n - 2]); note(name " mergeMs", words[n - 5]); note(name " applyMs", words[n - 3])
}
END {
  print "| pair (kind) | bytes, ours / Flips | making, processor time (wall) ours / Flips | making, peak MB ours / Flips | applying, processor time (wall) ours / Flips | applying, peak MB ours / Flips |"
  print "| --- | --- | --- | --- | --- | --- |"
  for (i = 1; i <= count; ++i) {
    id = order[i]
    printf "| %s | %s | %s (%s) | %s / %s | %s (%s) | %s / %s |\n", id, bytes[id], range(id " make"), range(id " makeWall"),
      mbrange(id " makeOurs"), mbrange(id " makeTheirs"), range(id " apply"), range(id " applyWall"),
      mbrange(id " applyOurs"), mbrange(id " applyTheirs")
  }
  if (mergeCount > 0) {
    print "\n| pair (kind) | merge, ms | apply, ms | time, merge / apply |"
    print "| --- | --- | --- | --- |"
    for (i = 1; i <= mergeCount; ++i) {
      id = mergeOrder[i]
      printf "| %s | %s | %s | %s |\n", id, range(id " mergeMs"), range(id " applyMs"), range(id " merge")
    }
  }
  printf "\nRanges over %d sets on a machine with %s cores, its load average %s to %s meanwhile; Flips %s.\n", sets, cores,
    sprintf("%.1f", min["load"]), sprintf("%.1f", max["load"]), flips
}

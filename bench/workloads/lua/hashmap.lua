-- Word counts over a generated text in a table, then the words sorted by count (most first)
-- and name.
local N = 300000
local SYLLABLES = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ba", "de", "fi", "go", "hu", "ja", "ke", "li"}

local counts = {}
local seed = 12345
for i = 0, N - 1 do
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  local r = seed >> 8
  local w = SYLLABLES[(r & 15) + 1] .. SYLLABLES[((r >> 4) & 15) + 1]
  if (r >> 8 & 3) ~= 0 then w = w .. SYLLABLES[((r >> 10) & 15) + 1] end
  counts[w] = (counts[w] or 0) + 1
end
local entries = {}
for w, c in pairs(counts) do entries[#entries + 1] = {w, c} end
table.sort(entries, function(a, b)
  if a[2] ~= b[2] then return a[2] > b[2] end
  return a[1] < b[1]
end)
print("distinct: " .. #entries)
for i = 1, 8 do print(entries[i][1] .. " " .. entries[i][2]) end
print("last: " .. entries[#entries][1] .. " " .. entries[#entries][2])

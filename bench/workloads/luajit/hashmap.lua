-- Word counts over a generated text in a table, then the words sorted by count (most first)
-- and name (LuaJIT: numbers are doubles, so the generator's product is taken in 16-bit halves;
-- ../lua/hashmap.lua is the same program with Lua 5.4 integers).
local floor = math.floor
local N = 300000
local SYLLABLES = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ba", "de", "fi", "go", "hu", "ja", "ke", "li"}
local A, M = 1103515245, 2147483648

local function step(x)
  local hi, lo = floor(x / 65536), x % 65536
  return ((hi * A) % 32768 * 65536 + lo * A + 12345) % M
end

local counts = {}
local seed = 12345
for i = 0, N - 1 do
  seed = step(seed)
  local r = floor(seed / 256)
  local w = SYLLABLES[r % 16 + 1] .. SYLLABLES[floor(r / 16) % 16 + 1]
  if floor(r / 256) % 4 ~= 0 then w = w .. SYLLABLES[floor(r / 1024) % 16 + 1] end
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

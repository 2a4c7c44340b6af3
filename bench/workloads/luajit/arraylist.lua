-- Appending, indexing and sorting 50000 integers in a table (LuaJIT: the generator's product
-- in 16-bit halves; ../lua/arraylist.lua is the same program with Lua 5.4 integers).
local floor = math.floor
local N = 50000
local A, M = 1103515245, 2147483648

local function step(x)
  local hi, lo = floor(x / 65536), x % 65536
  return ((hi * A) % 32768 * 65536 + lo * A + 12345) % M
end

local list = {}
local seed = 42
for i = 1, N do
  seed = step(seed)
  list[#list + 1] = seed % 1000000
end
local check = 0
for round = 1, 20 do
  for i = 1, N do check = (check * 31 + list[i]) % 16777216 end
end
table.sort(list)
for i = 1, N do check = (check * 31 + list[i]) % 16777216 end
print("check: " .. check)
print("min: " .. list[1] .. " median: " .. list[floor(N / 2) + 1] .. " max: " .. list[N])

-- Appending, indexing and sorting 50000 integers in a table.
local N = 50000

local list = {}
local seed = 42
for i = 1, N do
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  list[#list + 1] = seed % 1000000
end
local check = 0
for round = 1, 20 do
  for i = 1, N do check = (check * 31 + list[i]) & 0xffffff end
end
table.sort(list)
for i = 1, N do check = (check * 31 + list[i]) & 0xffffff end
print("check: " .. check)
print("min: " .. list[1] .. " median: " .. list[N // 2 + 1] .. " max: " .. list[N])

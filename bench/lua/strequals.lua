-- String equality of two different 64-character strings with the same characters, 200000 times.
local a, b = "", ""
for i = 0, 63 do
  a = a .. string.char(97 + i % 26)
  b = b .. string.char(97 + i % 26)
end
local same = 0
for i = 1, 200000 do
  if a == b then same = same + 1 end
end
print(same)

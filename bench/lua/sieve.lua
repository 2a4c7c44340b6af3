local flags = {}
local count = 0
for rep = 1, 3000 do
  for i = 0, 8191 do flags[i] = 1 end
  count = 0
  for i = 2, 8191 do
    if flags[i] ~= 0 then
      local k = i + i
      while k < 8192 do
        flags[k] = 0
        k = k + i
      end
      count = count + 1
    end
  end
end
print(count)

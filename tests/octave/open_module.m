function session = open_module ()
  % A session on the simulated module at logical address 8.
  [status, session] = qda7720 ('init', 'VXI0::8::INSTR', 1, 1);
  assert (status, int32 (0));
end

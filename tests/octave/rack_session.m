function h = rack_session (text)
  % A session on a rack file written here with the given text; the file is
  % read at init, then removed, and the rack setting cleared again.
  file = write_rack (text);
  setenv ('QDA7720_SIM_CONFIG', file);
  [st, h] = qda7720 ('init', 'VXI0::8::INSTR', 1, 1);
  setenv ('QDA7720_SIM_CONFIG', '');
  delete (file);
  assert (st, int32 (0));
end

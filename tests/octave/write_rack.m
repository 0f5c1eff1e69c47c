function file = write_rack (text)
  % A rack file holding text, under a temporary name; the caller deletes it.
  file = [tempname() '.ini'];
  fid = fopen (file, 'w');
  fputs (fid, text);
  fclose (fid);
end

% qda7720_checked_calls.m - driver errors as errors, ids and names.
%
% Finds the modules of the rack, opens one with a session that closes
% itself, reads a parameter's limits and provokes a refused setting to show
% what the error says and how to catch it by identifier, prints the source
% boards' ROM ids and the sample firmware image's id in hex.
%
% Runs unchanged in GNU Octave and in MATLAB, with the plug-in's folder on
% the path (or run from a source tree with a build in build/):
%
%   octave-cli examples/qda7720_checked_calls.m
%
% QDA7720_IMAGE names a firmware image (default: srcrom.bin beside the
% plug-in in a build).

if exist('qda7720', 'file') ~= 3
  bin = getenv('QDA7720_BIN');
  if isempty(bin)
    bin = fullfile(fileparts(fileparts(mfilename('fullpath'))), 'build', 'bin');
  end
  addpath(bin);
end

% Modules on interface 0 (VXI0): logical addresses and resource names.
[addresses, found, names] = qda7720_call('find', 0, 8, 256);
fprintf('modules found: %d (%s)\n', found, names);
resource = sprintf('VXI0::%d::INSTR', addresses(1));

[h, closer] = qda7720_open(resource);
[channels, inputs, sources, tachs] = qda7720_call('getNumChans', h);
fprintf('%s: %d inputs (ids 1..%d), %d sources (ids 4097..%d), %d tachs (ids 8193..%d)\n', ...
        resource, inputs, inputs, sources, 4096 + sources, tachs, 8192 + tachs);

% Limits, then a setting beyond them: the error names the driver's status
% and carries its detail.
[lo, hi, default, step] = qda7720_call('getRangeLimits', h, 1);
fprintf('input range: %g..%g dB (default %g, step %g)\n', lo, hi, default, step);
try
  qda7720_call('setRange', h, 1, hi + 70);
catch err
  fprintf('refused as expected:\n  identifier %s\n  message    %s\n', err.identifier, err.message);
  if ~strcmp(err.identifier, 'qda7720:driverOutOfRange')
    rethrow(err);
  end
end

% ROM ids, dates and hardware ids are int32 words: print them in hex.
for k = 1:double(sources)
  [romId, romDate, hwId, hwDate] = qda7720_call('srcGetRev', h, 4096 + k);
  fprintf('source %d (channel %d): ROM id %s, ROM date %s, hardware id %s, made %s\n', ...
          k, 4096 + k, sprintf('%08x', typecast(int32(romId), 'uint32')), ...
          sprintf('%08x', typecast(int32(romDate), 'uint32')), ...
          sprintf('%04x', typecast(int32(hwId), 'uint32')), hwDate);
end

% A firmware image is 32-bit words stored most significant byte first.
file = getenv('QDA7720_IMAGE');
if isempty(file)
  file = fullfile(fileparts(which('qda7720')), 'srcrom.bin');
end
if exist(file, 'file') == 2
  fid = fopen(file, 'r', 'ieee-be');
  image = fread(fid, Inf, 'uint32=>uint32');
  fclose(fid);
  [~, fwId, fwDate] = qda7720_call('srcGetFwrev', h, image);
  fprintf('image %s: %d words, firmware id %s, date %s\n', file, numel(image), ...
          sprintf('%08x', typecast(int32(fwId), 'uint32')), ...
          sprintf('%08x', typecast(int32(fwDate), 'uint32')));
end

clear closer      % closes the session
